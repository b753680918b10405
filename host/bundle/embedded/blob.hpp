#pragma once
// The compressed files linked into the program by the build (see pack/pack_bundle.cpp): an
// assembler include on Linux, a resource on Windows. Empty when the program holds none.

#include <cstdint>
#include <span>

namespace tavrin::bundle {

std::span<const std::uint8_t> embedded_blob();

}  // namespace tavrin::bundle
