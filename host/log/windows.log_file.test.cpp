/*
 * Exercises open_log_file on real files in a scratch folder: two appending openings in a row, one
 * opening that starts afresh, and a directory given in place of a file.
 */
#include <gtest/gtest.h>

#include "core/testing/files.hpp"
#include "log/logger.hpp"

namespace tavrin::log {
namespace {

namespace fs = std::filesystem;
using test_files::read_file;

TEST(WindowsLogFile, AppendsAcrossOpeningsStartsAfreshAndIsReadableMeanwhile) {
    const test_files::scratch folder;
    const fs::path& dir = folder.path();
    const fs::path file = dir / L"TAVRIN é.log";
    for (const char* line : {"first\n", "second\n"}) {
        std::FILE* f = open_log_file(file, false);
        ASSERT_NE(f, nullptr);
        std::fputs(line, f);
        std::fflush(f);
        EXPECT_NE(read_file(file).find(line), std::string::npos) << "readable while open";
        std::fclose(f);
    }
    EXPECT_EQ(read_file(file), "first\nsecond\n");

    // Opening afresh uses CREATE_ALWAYS, which empties an existing file, so the two lines appended
    // above are gone and only the new one is left.
    std::FILE* f = open_log_file(file, true);
    ASSERT_NE(f, nullptr);
    std::fputs("third\n", f);
    std::fclose(f);
    EXPECT_EQ(read_file(file), "third\n");

    EXPECT_EQ(open_log_file(dir, false), nullptr) << "a folder is no log file";
}

}  // namespace
}  // namespace tavrin::log
