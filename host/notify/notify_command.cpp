#include "notify/notifier.hpp"

namespace tavrin::notify {

bridge::handler notify_command(std::function<notifier*()> current) {
    return [current = std::move(current)](bridge::call c) {
        auto request = read_notification(c);
        if (!request) return c.respond(request.take_error());
        notifier* desktop = current();
        if (!desktop) return c.respond(fail("the desktop's notification service is not available"));
        desktop->show(std::move(*request), [respond = c.respond](result<void> shown) {
            if (!shown) return respond(shown.take_error());
            respond(bridge::json(nullptr));
        });
    };
}

}  // namespace tavrin::notify
