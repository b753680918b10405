/*
 * Tests the log's parts from the inside out: line formatting, masking, cutting and escaping as
 * plain functions, then file_output's limit and rotation on scratch files, then logger with both
 * outputs and several threads. Temporary streams stand in for the console and are read back with
 * slurp. Several checks rely on the fixed 22-character timestamp to skip the part of a line that
 * changes from run to run.
 */
#include "log/logger.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "core/testing/files.hpp"

namespace tavrin::log {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

std::string slurp(const fs::path& p) { return test_files::read_file(p); }

std::string slurp(std::FILE* f) {
    // Moves back to the start, and is also the repositioning C requires between writing and
    // reading the same stream.
    std::rewind(f);
    std::string out;
    // Kept as an int so that a 0xFF byte is not mistaken for the end of the file.
    for (int ch; (ch = std::fgetc(f)) != EOF;) out.push_back(static_cast<char>(ch));
    return out;
}

using temp_dir = test_files::in_scratch;

TEST(LogLine, FormatsDateTimeTargetAndLevelInUtc) {
    const struct {
        sys_seconds when;
        level lvl;
        const char* expected;
    } cases[] = {
        {sys_days{2025y / March / 4} + 9h + 15min + 2s, level::info,
         "[2025-03-04][09:15:02][webview:App@main.js:1:2][INFO] hello\n"},
        {sys_days{1999y / December / 31} + 23h + 59min + 59s, level::error,
         "[1999-12-31][23:59:59][webview:App@main.js:1:2][ERROR] hello\n"},
        {sys_days{2030y / January / 1}, level::warn,
         "[2030-01-01][00:00:00][webview:App@main.js:1:2][WARN] hello\n"},
        {sys_days{2024y / February / 29} + 12h, level::debug,
         "[2024-02-29][12:00:00][webview:App@main.js:1:2][DEBUG] hello\n"},
        {sys_days{2024y / February / 29} + 12h, level::trace,
         "[2024-02-29][12:00:00][webview:App@main.js:1:2][TRACE] hello\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_line(c.when + 999ms, "webview:App@main.js:1:2", c.lvl, "hello"),
                  c.expected);
}

TEST(LogLine, MasksSecretsInEveryShape) {
    // The cases cover where a value ends: at the line break for headers, at the closing quote in
    // JSON (past an escaped one), at "&" or a space in form data. The last ones must pass
    // unchanged, as they name a secret without giving one; "password" as the value of "method" is
    // likewise kept.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Authorization: Bearer abc.def\r\nAccept: */*", "Authorization: [redacted]\r\nAccept: */*"},
        {R"({"authorization":"Basic dXNlcjpwYXNz","x":"y"})", R"({"authorization":"[redacted]","x":"y"})"},
        {R"([["AUTHORIZATION", "secret"]])", R"([["AUTHORIZATION", "[redacted]"]])"},
        {"Proxy-Authorization: Basic dXNlcjpwYXNz", "Proxy-Authorization: [redacted]"},
        {"token was bearer eyJhbGciOi.J9x-y_z== ok", "token was bearer [redacted] ok"},
        {"sent Basic dXNlcjpwYXNz= to the proxy", "sent Basic [redacted] to the proxy"},
        {"Cookie: ory_session=abc; theme=dark\nAccept: */*", "Cookie: [redacted]\nAccept: */*"},
        {"set-cookie: sid=abc; Path=/; HttpOnly", "set-cookie: [redacted]"},
        {R"({"Set-Cookie": "sid=abc", "x": 1})", R"({"Set-Cookie": "[redacted]", "x": 1})"},
        {R"([["cookie","a=b"]])", R"([["cookie","[redacted]"]])"},
        {R"({"session_token":"ory_st_abc","identity":{}})", R"({"session_token":"[redacted]","identity":{}})"},
        {R"({"session_token" : "a\"b", "x": 1})", R"({"session_token" : "[redacted]", "x": 1})"},
        {"GET /whoami?session_token=ory_st_abc&x=1", "GET /whoami?session_token=[redacted]&x=1"},
        {"identifier=a@b.fr&password=hunter2&method=password", "identifier=a@b.fr&password=[redacted]&method=password"},
        {R"({"method":"password","password":"hunter2"})", R"({"method":"password","password":"[redacted]"})"},
        {"new_password=x y", "new_password=[redacted] y"},
        {"missing authorization header", "missing authorization header"},
        {"no cookie, password or session_token here", "no cookie, password or session_token here"},
        {"TAVRIN started — Mozilla/5.0", "TAVRIN started — Mozilla/5.0"},
        {"authorization: \"\"", "authorization: \"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(redact(c.in), c.out) << c.in;
}

std::string escaped_breaks(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += "\\n";
    return out;
}

TEST(LogLine, LongTextIsMaskedAndCutWithAMarker) {
    // Far longer than the limit, so masking has to work on a secret whose end has been cut away.
    const std::string secret(1 << 20, 's');
    // The marker gives the input's size: 22 + 1048576 = 1048598 for the header and 9 + 1048576 =
    // 1048585 for the password. Of the line breaks 16384 are kept, each written as two characters.
    // The "é" straddles the limit and is dropped whole, and a text of exactly 16384 bytes gets no
    // marker.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Authorization: Bearer " + secret, "Authorization: [redacted] [… cut, 1048598 bytes in all]"},
        {"password=" + secret, "password=[redacted] [… cut, 1048585 bytes in all]"},
        {std::string(1 << 20, '\n'), escaped_breaks(16384) + " [… cut, 1048576 bytes in all]"},
        {std::string(16383, 'a') + "é", std::string(16383, 'a') + " [… cut, 16385 bytes in all]"},
        {std::string(16384, 'a'), std::string(16384, 'a')},
    };
    for (const auto& c : cases) EXPECT_EQ(record_text(c.in, max_message_bytes), c.out) << c.in.substr(0, 40);
}

TEST(LogLine, OneRecordStaysOneLine) {
    // Brackets in a message stay as they are: it is the last field, so only line breaks could
    // start a false record.
    EXPECT_EQ(record_text("first\r\n[2025-03-04][09:15:02][updater][ERROR] forged", max_message_bytes),
              "first\\r\\n[2025-03-04][09:15:02][updater][ERROR] forged");
    std::FILE* console = std::tmpfile();
    logger log(nullptr, console);
    log.write(level::info, "webview:x\n[2025-03-04][09:15:02][y][ERROR] forged", "one\ntwo\rthree");
    const std::string written = slurp(console);
    std::fclose(console);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
    EXPECT_TRUE(written.ends_with("[webview:x\\n%5B2025-03-04%5D%5B09:15:02%5D%5By%5D%5BERROR%5D forged][INFO] one\\ntwo\\rthree\n"))
        << written;
}

// The page gives part of the target: whatever it holds, the line has one level field.
TEST(LogLine, TargetCannotCloseItsFieldToForgeALevel) {
    const struct {
        const char* target;
        const char* written;
    } cases[] = {
        {"webview:f (app.js:1:2)", "webview:f (app.js:1:2)"},
        {"webview:x][ERROR] forged", "webview:x%5D%5BERROR%5D forged"},
        {"webview:[", "webview:%5B"},
        {"webview:]]", "webview:%5D%5D"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(target_text(c.target), c.written);
        std::FILE* console = std::tmpfile();
        logger log(nullptr, console);
        log.write(level::info, c.target, "m");
        const std::string written = slurp(console);
        std::fclose(console);
        // Skips "[YYYY-MM-DD][HH:MM:SS]", 12 + 10 characters.
        EXPECT_EQ(written.substr(22), std::string("[") + c.written + "][INFO] m\n");
        EXPECT_EQ(written.find("[ERROR]"), std::string::npos) << written;
    }
}

TEST_F(temp_dir, FileStartsAfreshWhenALineWouldPassTheLimit) {
    const auto path = dir / "TAVRIN.log";
    const std::string line = "[2025-03-04][09:15:02][x][INFO] twenty\n";  // 39 bytes
    // With the 39-byte line, 39990 makes 40029 and rotates, while 39961 makes exactly 40000 and
    // still fits. The old bytes are on disk before opening, so this also checks that open counts
    // them.
    const struct {
        std::size_t before;
        bool fresh;
    } cases[] = {{39990, true}, {40000 - line.size(), false}, {0, false}};
    for (const auto& c : cases) {
        { std::ofstream(path, std::ios::binary) << std::string(c.before, 'a'); }
        auto out = file_output::open(path, max_file_bytes);
        ASSERT_TRUE(out.ok());
        out->append(line);
        EXPECT_EQ(slurp(path), c.fresh ? line : std::string(c.before, 'a') + line) << c.before;
        if (c.fresh) {
            EXPECT_EQ(slurp(dir / "TAVRIN.log.1"), std::string(c.before, 'a'));
        }
    }
}

// One older file is kept: each start afresh replaces it with the records just set aside.
TEST_F(temp_dir, StartingAfreshKeepsOneOlderFile) {
    const auto path = dir / "TAVRIN.log";
    // With a limit of 10, 6 + 7 bytes and then 7 + 6 both come to 13, so the second and third
    // lines each rotate, and "first" is gone after the second rotation.
    auto out = file_output::open(path, 10);
    ASSERT_TRUE(out.ok());
    for (const char* line : {"first\n", "second\n", "third\n"}) out->append(line);
    EXPECT_EQ(slurp(path), "third\n");
    EXPECT_EQ(slurp(dir / "TAVRIN.log.1"), "second\n");
    EXPECT_FALSE(fs::exists(dir / "TAVRIN.log.1.1"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(temp_dir, ConsecutiveRunsAppendToTheSameFile) {
    const auto path = dir / "TAVRIN.log";
    // The output is closed at the end of each pass, as it would be between two runs of the
    // program.
    for (const char* line : {"first run\n", "second run\n"}) {
        auto out = file_output::open(path, max_file_bytes);
        ASSERT_TRUE(out.ok());
        out->append(line);
    }
    EXPECT_EQ(slurp(path), "first run\nsecond run\n");
}

TEST_F(temp_dir, KeepsInfoAndAboveOnBothOutputs) {
    const auto path = dir / "TAVRIN.log";
    auto file = file_output::open(path, max_file_bytes);
    ASSERT_TRUE(file.ok());
    std::FILE* console = std::tmpfile();
    {
        // The logger owns the file but not the console, so the stream can still be read and closed
        // after this block.
        logger log(std::make_unique<file_output>(std::move(file).value()), console);
        for (level l : {level::trace, level::debug, level::info, level::warn, level::error})
            log.write(l, "updater", "Authorization: Bearer s3cret");
    }
    const std::string written = slurp(path);
    EXPECT_EQ(written, slurp(console));
    std::fclose(console);
    std::istringstream lines(written);
    std::vector<std::string> levels;
    for (std::string l; std::getline(lines, l);) {
        EXPECT_EQ(l.find("s3cret"), std::string::npos);
        // The level starts at 32: 22 characters of timestamp, 9 for "[updater]" and the opening
        // bracket.
        levels.push_back(l.substr(32, l.find(']', 32) - 32));
    }
    EXPECT_EQ(levels, (std::vector<std::string>{"INFO", "WARN", "ERROR"}));
}

TEST_F(temp_dir, RecordsFromManyThreadsStayWholeAcrossRotations) {
    const auto path = dir / "TAVRIN.log";
    // A record here is 188 bytes, so 21 fit in 4000 (3948) and the next one rotates. The 800
    // records thus rotate 38 times while the threads compete.
    auto file = file_output::open(path, 4000);
    ASSERT_TRUE(file.ok());
    logger log(std::make_unique<file_output>(std::move(file).value()), nullptr);
    const std::string message(150, 'm');
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) log.write(level::info, "worker", message);
        });
    for (auto& w : writers) w.join();
    const std::string written = slurp(path);
    const std::string one = format_line(system_clock::now(), "worker", level::info, message);
    ASSERT_FALSE(written.empty());
    EXPECT_LE(written.size(), 4000u);
    // Records of equal length make a torn or lost piece visible: the size would no longer be a
    // multiple of 188.
    EXPECT_EQ(written.size() % one.size(), 0u);
    // Timestamps may differ between records, so the comparison starts after them.
    for (std::size_t at = 0; at < written.size(); at += one.size())
        EXPECT_EQ(written.substr(at + 22, one.size() - 22), one.substr(22));
}

}  // namespace
}  // namespace tavrin::log
