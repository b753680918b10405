#include <windows.h>

#include "bundle/embedded/blob.hpp"

namespace tavrin::bundle {

// The resource TAVRIN_BUNDLE of the generated bundle_blob.rc. A loaded resource stays mapped
// for the life of the program and needs no freeing.
std::span<const std::uint8_t> embedded_blob() {
    const HMODULE program = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(program, L"TAVRIN_BUNDLE", MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found) return {};
    HGLOBAL loaded = ::LoadResource(program, found);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data) return {};
    return {static_cast<const std::uint8_t*>(data), ::SizeofResource(program, found)};
}

}  // namespace tavrin::bundle
