#include <gtest/gtest.h>

#include <fstream>

#include "log/logger.hpp"

namespace tavrin::log {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WindowsLogFile, AppendsAcrossOpeningsStartsAfreshAndIsReadableMeanwhile) {
    const fs::path dir = fs::temp_directory_path() / ("logfile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    const fs::path file = dir / L"TAVRIN é.log";
    for (const char* line : {"first\n", "second\n"}) {
        std::FILE* f = open_log_file(file, false);
        ASSERT_NE(f, nullptr);
        std::fputs(line, f);
        std::fflush(f);
        EXPECT_NE(slurp(file).find(line), std::string::npos) << "readable while open";
        std::fclose(f);
    }
    EXPECT_EQ(slurp(file), "first\nsecond\n");

    std::FILE* f = open_log_file(file, true);
    ASSERT_NE(f, nullptr);
    std::fputs("third\n", f);
    std::fclose(f);
    EXPECT_EQ(slurp(file), "third\n");

    EXPECT_EQ(open_log_file(dir, false), nullptr) << "a folder is no log file";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tavrin::log
