/*
 * Tests the page's log command at two depths: read_page_record alone for the record or the exact
 * refusal text, then the whole command row for what the caller is answered. Both start from
 * make_call, which fills in a call without a responder; only the test that runs the row adds one.
 */
#include "log/log_command.hpp"

#include <gtest/gtest.h>

namespace tavrin::log {
namespace {

using bridge::json;

bridge::call make_call(json args) {
    bridge::call c;
    c.command = "plugin:log|log";
    c.args = std::move(args);
    return c;
}

TEST(PageRecord, MapsLevelAndLocationToRecord) {
    // Between them the cases show that a null location equals a missing one, and that file, line
    // and keyValues are accepted without changing the record. The 12 is stored as a signed
    // integer, so it takes the second half of is_whole.
    const struct {
        json args;
        level lvl;
        const char* target;
    } cases[] = {
        {{{"level", 3}, {"message", "TAVRIN started"}, {"location", "main@app.js:3:7"}},
         level::info,
         "webview:main@app.js:3:7"},
        {{{"level", 2}, {"message", "TAVRIN started"}}, level::debug, "webview"},
        {{{"level", 4}, {"message", "TAVRIN started"}, {"location", nullptr}},
         level::warn,
         "webview"},
        {{{"level", 5},
          {"message", "TAVRIN started"},
          {"file", "app.js"},
          {"line", 12},
          {"keyValues", {{"k", "v"}}}},
         level::error,
         "webview"},
    };
    for (const auto& c : cases) {
        auto record = read_page_record(make_call(c.args));
        ASSERT_TRUE(record.ok()) << record.message();
        EXPECT_EQ(record->lvl, c.lvl);
        EXPECT_EQ(record->target, c.target);
        EXPECT_EQ(record->message, "TAVRIN started");
    }
}

TEST(PageRecord, RefusesMissingOrMistypedArguments) {
    // Levels 0 and 6 lie just outside the range on either side. The texts are compared whole, so a
    // change of wording in the bridge's helpers shows up here.
    const struct {
        json args;
        const char* error;
    } cases[] = {
        {{{"message", "m"}},
         "invalid args `level` for command `plugin:log|log`: command plugin:log|log missing "
         "required key level"},
        {{{"level", 6}, {"message", "m"}},
         "invalid args `level` for command `plugin:log|log`: invalid value: integer `6`, "
         "expected 1 to 5"},
        {{{"level", 0}, {"message", "m"}},
         "invalid args `level` for command `plugin:log|log`: invalid value: integer `0`, "
         "expected 1 to 5"},
        {{{"level", 3}},
         "invalid args `message` for command `plugin:log|log`: command plugin:log|log missing "
         "required key message"},
        {{{"level", 3}, {"message", "m"}, {"location", 5}},
         "invalid args `location` for command `plugin:log|log`: invalid type: integer `5`, "
         "expected a string"},
        {{{"level", 3}, {"message", "m"}, {"keyValues", {{"k", 1}}}},
         "invalid args `keyValues` for command `plugin:log|log`: invalid type: integer `1`, "
         "expected a string"},
    };
    for (const auto& c : cases) {
        auto record = read_page_record(make_call(c.args));
        ASSERT_FALSE(record.ok()) << c.args.dump();
        EXPECT_EQ(record.message(), c.error);
    }
}

TEST(PageRecord, CommandAnswersNullOrTheRefusal) {
    std::vector<result<json>> answers;
    // The second call gives the level as a string, so it is refused while its arguments are read
    // and no record is written.
    for (json args : {json{{"level", 3}, {"message", "hello"}}, json{{"level", "3"}}}) {
        auto c = make_call(args);
        c.respond = [&](result<json> r) { answers.push_back(std::move(r)); };
        log_command().run(std::move(c));
    }
    // Checked right after the loop: each call must have been answered once by the time run
    // returned.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].ok() && answers[0]->is_null());
    EXPECT_FALSE(answers[1].ok());
}

}  // namespace
}  // namespace tavrin::log
