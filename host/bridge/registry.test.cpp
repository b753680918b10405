#include "bridge/registry.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "bridge/args.hpp"

namespace tavrin::bridge {
namespace {

const handler noop = [](call) {};

command_row admitted(std::string name, std::string_view windows, handler run, runs_on thread = runs_on::ui) {
    return command_row::make(std::move(name), admits::in(windows), thread, no_args, std::move(run));
}
command_row own(std::string name, handler run, runs_on thread) {
    return {std::move(name), origin_kind::own, {}, thread, std::move(run)};
}

TEST(Registry, FindsEachRowByName) {
    const auto table = registry::make({admitted("plugin:a|run", "main", noop), refused("plugin:a|no"), own("mine", noop, runs_on::worker)});
    ASSERT_TRUE(table.ok()) << table.message();
    ASSERT_NE(table->find("plugin:a|run"), nullptr);
    EXPECT_EQ(table->find("plugin:a|run")->admitted_in, "main");
    ASSERT_NE(table->find("plugin:a|no"), nullptr);
    EXPECT_TRUE(table->find("plugin:a|no")->admitted_in.empty());
    EXPECT_FALSE(table->find("plugin:a|no")->run);
    EXPECT_EQ(table->find("mine")->kind, origin_kind::own);
    EXPECT_EQ(table->find("plugin:a|other"), nullptr);
    EXPECT_EQ(table->rows().size(), 3u);
}

TEST(Registry, RefusesATableItCannotTrust) {
    struct row {
        command_rows rows;
        const char* refusal;
    };
    const row cases[] = {
        {{admitted("plugin:a|run", "main", noop), refused("plugin:a|run")},
         "the command plugin:a|run is declared twice in the bridge's table"},
        {{own("mine", noop, runs_on::ui), own("mine", noop, runs_on::worker)}, "the command mine is declared twice in the bridge's table"},
        {{admitted("run", "main", noop)}, "the service command \"run\" must be named plugin:{service}|{command}"},
        {{admitted("plugin:|run", "main", noop)}, "the service command \"plugin:|run\" must be named plugin:{service}|{command}"},
        {{admitted("plugin:a|", "main", noop)}, "the service command \"plugin:a|\" must be named plugin:{service}|{command}"},
        {{admitted("plugin:a|b|c", "main", noop)}, "the service command \"plugin:a|b|c\" must be named plugin:{service}|{command}"},
        {{own("plugin:a|run", noop, runs_on::ui)}, "the host's own command \"plugin:a|run\" must have a bare name"},
        {{command_row{"mine", origin_kind::own, "main", runs_on::ui, noop}}, "the host's own command mine cannot have an allow-list row"},
        {{own("mine", {}, runs_on::ui)}, "the host's own command mine has no handler"},
    };
    for (const auto& c : cases) {
        const auto table = registry::make(c.rows);
        ASSERT_FALSE(table.ok()) << c.refusal;
        EXPECT_EQ(table.message(), c.refusal);
    }
}

// A row reads the arguments before its handler: a refused call is answered with the
// reader's text and never reaches the handler, which gets what was read.
TEST(Registry, ARowsReaderStandsBeforeItsHandler) {
    std::vector<std::string> handled;
    const auto row = command_row::make(
        "plugin:a|run", admits::in("main"), runs_on::worker, [](const call& c) { return string_arg(c, "name"); },
        [&](std::string name, call c) {
            handled.push_back(name);
            c.respond(json(name.size()));
        });
    EXPECT_EQ(row.kind, origin_kind::service);
    EXPECT_EQ(row.admitted_in, "main");
    EXPECT_EQ(row.thread, runs_on::worker);
    const auto run = [&](json args) {
        std::optional<result<json>> answer;
        row.run(call{"plugin:a|run", std::move(args), {}, [&](result<json> r) { answer = std::move(r); }, {}});
        return answer;
    };
    const auto ok = run({{"name", "abc"}});
    ASSERT_TRUE(ok && ok->ok());
    EXPECT_EQ(**ok, 3);
    const auto refused = run({{"name", 5}});
    ASSERT_TRUE(refused && !refused->ok());
    EXPECT_EQ(refused->message(), "invalid args `name` for command `plugin:a|run`: invalid type: integer `5`, expected a string");
    EXPECT_EQ(handled, std::vector<std::string>{"abc"});

    bool ran = false;
    const auto bare = command_row::make("mine", admits::own(), runs_on::ui, no_args, [&](call c) {
        ran = true;
        c.respond(json(nullptr));
    });
    EXPECT_EQ(bare.kind, origin_kind::own);
    EXPECT_TRUE(bare.admitted_in.empty());
    bare.run(call{"mine", json::object(), {}, [](result<json>) {}, {}});
    EXPECT_TRUE(ran);
    // Without a handler the row is one the host knows without offering it.
    EXPECT_FALSE(command_row::make("plugin:a|none", admits::in("main"), runs_on::ui, no_args, handler{}).run);
}

}  // namespace
}  // namespace tavrin::bridge
