#include "bridge/page_prelude.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::bridge {

// page_wire.js and page_prelude.js, as the build embedded them.
std::string_view page_wire_body();
std::string_view page_prelude_body();

std::string page_prelude(std::string_view app_origin) {
    return "((appOrigin) => {\n" + std::string(page_wire_body()) + std::string(page_prelude_body()) + "})(" +
           nlohmann::json(app_origin).dump() + ");";
}

}  // namespace tavrin::bridge
