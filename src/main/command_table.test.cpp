/*
 * Builds the bridge's table from the program's real service list and checks which commands are the
 * host's own, which window the admitted ones name, and that a repeated name is refused. No set-up
 * step runs and no window exists, so these tests cover the declarations and not the handlers.
 */
#include "command_table.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tavrin::startup {
namespace {

std::vector<service> program_services() { return services_in_order({.quit = [] {}, .notification_activated = {}}); }

TEST(CommandTable, TheProgramsTableIsAccepted) {
    const auto services = program_services();
    app::event_hub events;
    const auto table = command_table(services, events, [] { return nullptr; }, "0.1.1");
    ASSERT_TRUE(table.ok()) << table.message();
    std::set<std::string> own;
    for (const auto& row : table->rows())
        if (row.kind == bridge::origin_kind::own) own.insert(row.name);
    EXPECT_EQ(own, (std::set<std::string>{"load_db_key", "store_db_key", "delete_db_key"}));
}

TEST(AllowList, HasTheFixedEntriesAllForTheMainWindow) {
    const auto services = program_services();
    app::event_hub events;
    const auto table = command_table(services, events, [] { return nullptr; }, "0.1.1");
    ASSERT_TRUE(table.ok()) << table.message();
    std::size_t allow_listed = 0;
    for (const auto& row : table->rows()) {
        // Rows that name no window are not counted; admitting or dropping a single command moves
        // the total away from 111.
        if (row.admitted_in.empty()) continue;
        ++allow_listed;
        EXPECT_EQ(row.admitted_in, "main") << row.name;
    }
    EXPECT_EQ(allow_listed, 111u);
}

// A component that declares a command another one has already declared stops the start,
// whichever slice comes first.
TEST(CommandTable, ACommandDeclaredInTwoSlicesIsRefused) {
    auto services = program_services();
    // Even a refused row counts as a declaration. Service slices are joined ahead of the host's
    // own, so this one precedes the window commands.
    services.push_back({"twice", {bridge::refused("plugin:window|minimize")}, {}, {}, {}});
    app::event_hub events;
    const auto table = command_table(services, events, [] { return nullptr; }, "0.1.1");
    ASSERT_FALSE(table.ok());
    EXPECT_EQ(table.message(), "the command plugin:window|minimize is declared twice in the bridge's table");
}

}  // namespace
}  // namespace tavrin::startup
