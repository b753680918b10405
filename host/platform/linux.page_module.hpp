#pragma once
// The web process module the page's bridge needs (see host/webext), carried inside the
// executable and written to disk where WebKit can load it.
//
// WebKit loads every module in the folder it is given, into the web process and with the
// bridge at hand. So the folder is one this program has just made for itself (mkdtemp:
// fresh, the user's alone), holding that one file: nothing anyone put on disk before can
// be among what is loaded. It goes when the program ends; folders that programs which
// ended without cleaning up left behind are removed at the next install.

#include <filesystem>

#include "core/result.hpp"

namespace tavrin::platform {

class page_module {
  public:
    // Makes a new folder under `parent` (itself made private when missing), writes the
    // module into it, and answers the folder to hand to WebKit.
    static result<page_module> install(const std::filesystem::path& parent);

    page_module(page_module&& other) noexcept;
    page_module& operator=(page_module&&) = delete;
    page_module(const page_module&) = delete;
    ~page_module();  // removes the folder

    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

  private:
    explicit page_module(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::filesystem::path folder_;
};

}  // namespace tavrin::platform
