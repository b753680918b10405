#pragma once
// Native notifications: the page asks for one through plugin:notification|notify; a click
// on it sends the page back to the notification's target (the host brings the window
// forward and tells the page, see src/main).

#include <functional>
#include <memory>
#include <string>

#include "bridge/registry.hpp"
#include "notify/notification.hpp"
#include "notify/rate_limit.hpp"

namespace tavrin::notify {

class notifier {
  public:
    virtual ~notifier() = default;
    // Hands one notification to the desktop; `done` hears whether the desktop took it.
    // UI thread; `done` runs on the UI thread.
    virtual void show(notification n, std::function<void(result<void>)> done) = 0;
};

// The user clicked a notification of ours. UI thread.
struct activation {
    std::string target;
    // The desktop's token for raising the window, when it sent one (may be empty).
    std::string startup_token;
};
using activated = std::function<void(const activation&)>;

// The desktop's notification service (Linux: org.freedesktop.Notifications on the session
// bus). Fails when the session bus cannot be reached.
result<std::unique_ptr<notifier>> desktop_notifier(activated on_activated);

// The row of plugin:notification|notify {title, body?, target}, for the main window: checks
// and cuts the arguments, shows the notification, answers null once the desktop took it.
// Beyond max_notifications_per_minute in any minute (by `now`), refuses with
// too_many_notifications.
bridge::command_row notify_command(std::function<notifier*()> current,
                                   std::function<rate_limit::clock::time_point()> now = rate_limit::clock::now);

}  // namespace tavrin::notify
