#include <windows.h>
// After windows.h:
#include <gtest/gtest.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <fstream>

#include "core/paths.hpp"
#include "core/test_files.hpp"

namespace tavrin::paths {
namespace {

namespace fs = std::filesystem;

TEST(KnownFolders, TheUserDataFolderIsInLocalAppData) {
    PWSTR raw = nullptr;
    ASSERT_TRUE(SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &raw)));
    const fs::path local = raw;
    ::CoTaskMemFree(raw);
    EXPECT_EQ(user_data_dir(), local / L"com.tavrin.app");
    EXPECT_TRUE(fs::is_directory(local / L"com.tavrin.app"));
}

TEST(PrivateDir, MakesFoldersWithTheirParentsAndRefusesAFileInTheWay) {
    const test_files::scratch folder;
    const fs::path& root = folder.path();
    fs::create_directories(root / "there");
    { std::ofstream(root / "file") << "x"; }
    const struct {
        fs::path dir;
        bool ok;
    } cases[] = {
        {root / "new", true},
        {root / "missing" / "parents" / L"nouveau dossier é", true},
        {root / "there", true},
        {root / "file", false},
    };
    for (const auto& c : cases) {
        const auto made = make_private_dir(c.dir);
        EXPECT_EQ(made.ok(), c.ok) << c.dir;
        EXPECT_EQ(fs::is_directory(c.dir), c.ok) << c.dir;
    }
    EXPECT_NE(make_private_dir(root / "file").message().find("cannot create the folder"), std::string::npos);
}

}  // namespace
}  // namespace tavrin::paths
