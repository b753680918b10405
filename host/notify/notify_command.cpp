#include <memory>
#include <string>

#include "notify/notifier.hpp"

namespace tavrin::notify {

bridge::handler notify_command(std::function<notifier*()> current, std::function<rate_limit::clock::time_point()> now) {
    auto limit = std::make_shared<rate_limit>(max_notifications_per_minute, std::chrono::minutes(1));
    return [current = std::move(current), now = std::move(now), limit](bridge::call c) {
        auto request = read_notification(c);
        if (!request) return c.respond(request.take_error());
        if (!limit->admit(now())) return c.respond(fail(std::string(too_many_notifications)));
        notifier* desktop = current();
        if (!desktop) return c.respond(fail("the desktop's notification service is not available"));
        desktop->show(std::move(*request), [respond = c.respond](result<void> shown) {
            if (!shown) return respond(shown.take_error());
            respond(bridge::json(nullptr));
        });
    };
}

}  // namespace tavrin::notify
