/*
 * Builds small tables from the row factories and checks both outcomes of make(): a table whose
 * rows can be found by name, or a refusal with its exact text. Each refused table is meant to
 * break one rule, so the message shows which check stopped it.
 */
#include "bridge/registry.hpp"

#include <gtest/gtest.h>

namespace tavrin::bridge {
namespace {

// Does nothing but is not empty, so rows that carry it count as having a handler.
const handler noop = [](call) {};

TEST(Registry, FindsEachRowByName) {
    const auto table = registry::make({admitted("plugin:a|run", "main", noop), refused("plugin:a|no"), own("mine", noop, runs_on::worker)});
    ASSERT_TRUE(table.ok()) << table.message();
    ASSERT_NE(table->find("plugin:a|run"), nullptr);
    EXPECT_EQ(table->find("plugin:a|run")->admitted_in, "main");
    // A refused command is still found, with no windows and no handler, which sets it apart from
    // an unknown name that gives nullptr.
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
    // The second pair differs in thread alone, which does not make a name distinct. The own row
    // with an allow-list is written out by hand because own() leaves that field empty.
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
        // The cases are const, so make() takes a copy of the rows.
        const auto table = registry::make(c.rows);
        // Stops before message() is read from a table that was accepted.
        ASSERT_FALSE(table.ok()) << c.refusal;
        EXPECT_EQ(table.message(), c.refusal);
    }
}

}  // namespace
}  // namespace tavrin::bridge
