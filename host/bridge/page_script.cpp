#include "bridge/page_script.hpp"

#include <string>

namespace tavrin::bridge {

// page_wire.js and page_script.js, as the build embedded them.
std::string_view page_wire_body();
std::string_view page_script_body();

std::string_view page_script() {
    static const std::string text = "(() => {\n" + std::string(page_wire_body()) + std::string(page_script_body()) + "})();";
    return text;
}

// The guard makes delivery do nothing in a page where the script has not defined __TAVRIN__. A
// message for a closed channel is dropped too, since its number is gone from the map.
std::string_view delivery_function() { return "window.__TAVRIN__ && window.__TAVRIN__.__deliver(channel, text);"; }

}  // namespace tavrin::bridge
