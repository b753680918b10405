#include "log/log.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace tavrin::log {
namespace {

namespace fs = std::filesystem;

// The only test that installs the process-wide log: the data folder is read once per
// process, so it is pointed at a scratch folder before anything asks for it.
TEST(ProcessLog, WritesKeptRecordsToTheUsersLogFile) {
    std::string pattern = (fs::temp_directory_path() / "logsetup-XXXXXX").string();
    const fs::path home = mkdtemp(pattern.data());
    setenv("XDG_DATA_HOME", home.c_str(), 1);

    ASSERT_TRUE(setup().ok());
    debug("updater", "dropped");
    info("updater", "kept");
    const auto file = home / "com.tavrin.app" / "logs" / "TAVRIN.log";
    std::ifstream in(file);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(written.ends_with("[updater][INFO] kept\n")) << written;
    EXPECT_EQ(written.find("dropped"), std::string::npos);
    fs::remove_all(home);
}

}  // namespace
}  // namespace tavrin::log
