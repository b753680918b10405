/*
 * Checks the data folder against the location Windows itself reports, and that asking for it
 * creates it.
 */
#include <windows.h>
// After windows.h:
#include <gtest/gtest.h>
#include <knownfolders.h>
#include <shlobj.h>


#include "core/paths.hpp"

namespace tavrin::paths {
namespace {

namespace fs = std::filesystem;

TEST(KnownFolders, TheUserDataFolderIsInLocalAppData) {
    PWSTR raw = nullptr;
    ASSERT_TRUE(SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &raw)));
    // The path takes its own copy of the text, so the buffer can be freed next.
    const fs::path local = raw;
    ::CoTaskMemFree(raw);
    EXPECT_EQ(user_data_dir(), local / L"com.tavrin.app");
    EXPECT_TRUE(fs::is_directory(local / L"com.tavrin.app"));
}

}  // namespace
}  // namespace tavrin::paths
