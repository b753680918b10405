/*
 * Accepts a package from its bytes alone, either as a bare installer or as an archive with one
 * installer entry, before anything is unpacked.
 */
#include "updater/installer_kind.hpp"
#include "updater/platform.hpp"
#include "updater/zip_package.hpp"

namespace tavrin::updater {

result<void> check_package_kind(std::span<const std::uint8_t> package) {
    if (is_zip(package)) {
        const auto names = entry_names(package);
        // An unreadable archive gets the same refusal below.
        if (names && installer_entry(*names)) return {};
    } else if (installer_kind(package)) {
        return {};
    }
    return fail("the update package is neither a Windows installer nor a ZIP archive holding exactly one");
}

}  // namespace tavrin::updater
