#include "platform/navigation.hpp"

#include "config/csp.hpp"

namespace tavrin::platform {

bool navigation_allowed(std::string_view uri, std::string_view app_origin) {
    return uri == "about:blank" || config::origin_of(uri) == app_origin;
}

bool opens_in_browser(std::string_view uri, std::string_view app_origin) {
    return (uri.starts_with("http://") || uri.starts_with("https://")) && config::origin_of(uri) != app_origin;
}

}  // namespace tavrin::platform
