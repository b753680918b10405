/*
 * Checks that a file name with accents, Cyrillic and a euro sign keeps its exact UTF-8 bytes
 * through a path object and through a real folder.
 */
#include "core/utf8_path.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace tavrin {
namespace {

namespace fs = std::filesystem;

TEST(Utf8Path, NamesOutsideAsciiSurviveTheRoundTripAndReachTheFile) {
    const std::string name = "dossier-\xc3\xa9l\xc3\xa8ve-\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87-\xe2\x82\xac.txt";
    const fs::path p = path_from_utf8(name);
    EXPECT_EQ(utf8_path(p), name);
#ifdef _WIN32
    EXPECT_EQ(p.wstring(), L"dossier-\u00e9l\u00e8ve-\u043a\u043b\u044e\u0447-\u20ac.txt");
#endif
    const fs::path dir = fs::temp_directory_path() / path_from_utf8("tavrin-utf8-\xc3\xa9");
    // The folder's name is fixed, so leftovers of an interrupted run would upset the count of one
    // below.
    fs::remove_all(dir);
    fs::create_directories(dir);
    { std::ofstream(dir / p) << "x"; }
    ASSERT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // Reads the name back from the file system instead of from the path used to create it.
    EXPECT_EQ(utf8_path(fs::directory_iterator(dir)->path().filename()), name);
    EXPECT_EQ(utf8_path(dir / p), utf8_path(dir) + static_cast<char>(fs::path::preferred_separator) + name);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tavrin
