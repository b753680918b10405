// Update packages as a download server may send them, read as Windows installers.
#include <cstddef>
#include <cstdint>

#include "updater/installer_kind.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrin::updater;
    const auto kind = installer_kind({data, size});
    // A setup program is at least a DOS header; an installer package more than its magic.
    if (kind == installer::setup && (size < 0x40 || data[0] != 'M')) __builtin_trap();
    if (kind == installer::msi && (size <= 8 || data[0] != 0xD0)) __builtin_trap();
    return 0;
}
