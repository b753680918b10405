#pragma once
// The web process module the page's bridge needs (see host/webext), carried inside the
// executable and written to disk where WebKit can load it.

#include <filesystem>

#include "core/result.hpp"

namespace tavrin::platform {

// Writes the module into a folder of its own under `parent` (named after its content, so
// that programs of different versions running side by side never share one) unless it is
// already there intact, and answers the folder to hand to WebKit.
result<std::filesystem::path> install_page_module(const std::filesystem::path& parent);

}  // namespace tavrin::platform
