/*
 * Turns one page call into one desktop notification: the rate limit is asked first, then the
 * notifier is fetched anew for each call, and the page is answered from the callback given to
 * show.
 */
#include <memory>
#include <string>

#include "notify/notifier.hpp"

namespace tavrin::notify {

bridge::command_row notify_command(std::function<notifier*()> current,
                                   std::function<rate_limit::clock::time_point()> now) {
    auto limit = std::make_shared<rate_limit>(max_notifications_per_minute, std::chrono::minutes(1));
    return bridge::command_row::make(
        "plugin:notification|notify", bridge::admits::in("main"), bridge::runs_on::ui, read_notification,
        [current = std::move(current), now = std::move(now), limit](notification request, bridge::call c) {
            // An admitted request keeps its place in the minute even when no notifier exists or
            // the desktop refuses it.
            if (!limit->admit(now())) return c.respond(fail(std::string(too_many_notifications)));
            notifier* desktop = current();
            if (!desktop) return c.respond(fail("the desktop's notification service is not available"));
            desktop->show(std::move(request), [respond = c.respond](result<void> shown) {
                if (!shown) return respond(shown.take_error());
                respond(bridge::json(nullptr));
            });
        });
}

}  // namespace tavrin::notify
