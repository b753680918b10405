/*
 * Runs make_private_dir on real folders for the behaviour that does not depend on the platform:
 * missing parents are made, an existing folder is accepted, and a plain file in the way is
 * refused.
 */
#include "core/paths.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/testing/files.hpp"
#include "core/utf8_path.hpp"

namespace tavrin::paths {
namespace {

namespace fs = std::filesystem;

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
        {root / "missing" / "parents" / path_from_utf8("nouveau dossier \xc3\xa9"), true},
        {root / "there", true},
        {root / "file", false},
    };
    for (const auto& c : cases) {
        const auto made = make_private_dir(c.dir);
        EXPECT_EQ(made.ok(), c.ok) << c.dir;
        // For the file row this expects false too: a refusal must not replace the file with a
        // folder.
        EXPECT_EQ(fs::is_directory(c.dir), c.ok) << c.dir;
    }
    EXPECT_NE(make_private_dir(root / "file").message().find("cannot create the folder"), std::string::npos);
}

}  // namespace
}  // namespace tavrin::paths
