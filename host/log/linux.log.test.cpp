/*
 * Runs the installed log end to end: setup opens the file under a scratch data folder, records go
 * in through the free functions or the page's command, and the tests read the file back. The suite
 * shares one log and one file, so a test looks at the end of the file or at what was added after a
 * noted size.
 */
#include "log/log.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "log/log_command.hpp"

namespace tavrin::log {
namespace {

namespace fs = std::filesystem;

// These tests install the process-wide log: the data folder is read once per process, so
// it is pointed at a scratch folder before anything asks for it.
class ProcessLog : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "logsetup-XXXXXX").string();
        home = mkdtemp(pattern.data());
        // Must come before setup, which looks up the data folder to place the log.
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        ASSERT_TRUE(setup().ok());
    }
    static void TearDownTestSuite() { fs::remove_all(home); }

    static fs::path file() { return home / "com.tavrin.app" / "logs" / "TAVRIN.log"; }
    static std::string written() {
        std::ifstream in(file());
        // Reading while the log is still open works because the logger flushes after every record.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static inline fs::path home;
};

TEST_F(ProcessLog, WritesKeptRecordsToTheUsersPrivateLogFile) {
    debug("updater", "dropped");
    info("updater", "kept");
    EXPECT_TRUE(written().ends_with("[updater][INFO] kept\n")) << written();
    EXPECT_EQ(written().find("dropped"), std::string::npos);

    EXPECT_EQ(fs::status(home / "com.tavrin.app").permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(home / "com.tavrin.app" / "logs").permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(file()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A megabyte from the page, with a secret and line breaks, leaves one cut, masked line.
TEST_F(ProcessLog, PageRecordOfAMegabyteIsCutToOneMaskedLine) {
    bridge::call c;
    c.command = "plugin:log|log";
    c.args = {{"level", 4},
              {"message", "Authorization: Bearer " + std::string(1 << 20, 'x') + "\n[forged]"},
              {"location", "main@app.js:1:2\r\n" + std::string(1 << 20, 'y')}};
    bool answered = false;
    c.respond = [&](result<bridge::json> r) { answered = r.ok(); };
    // Slicing from the old size holds only while no rotation happens between the two reads; both
    // tests stay well below the 40000-byte limit.
    const auto before = written().size();
    log_command().run(std::move(c));
    EXPECT_TRUE(answered);

    const std::string line = written().substr(before);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    EXPECT_LT(line.size(), 20000u);
    EXPECT_NE(line.find("[webview:main@app.js:1:2\\r\\nyyy"), std::string::npos) << line.substr(0, 100);
    // The count is of the message as sent: 22 bytes of header text, 1048576 of secret and 9 for
    // the line break and "[forged]" make 1048607.
    EXPECT_TRUE(line.ends_with("[WARN] Authorization: [redacted] [… cut, 1048607 bytes in all]\n")) << line.substr(1000);
    EXPECT_EQ(line.find("xxx"), std::string::npos);
}

}  // namespace
}  // namespace tavrin::log
