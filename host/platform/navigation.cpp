#include "platform/navigation.hpp"

#include "config/app_config.hpp"
#include "config/csp.hpp"

namespace tavrin::platform {

bool navigation_allowed(std::string_view uri) {
    return uri == "about:blank" || config::origin_of(uri) == config::app_origin;
}

bool opens_in_browser(std::string_view uri) {
    return (uri.starts_with("http://") || uri.starts_with("https://")) && config::origin_of(uri) != config::app_origin;
}

}  // namespace tavrin::platform
