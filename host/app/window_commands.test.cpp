#include "app/window_commands.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrin::app {
namespace {

bridge::json answer_of(const bridge::registry& commands, const std::string& command) {
    const bridge::entry* e = commands.find(command);
    EXPECT_TRUE(e && e->run) << command;
    bridge::json answer;
    bridge::call c;
    c.command = command;
    c.args = bridge::json::object();
    c.respond = [&](result<bridge::json> r) { answer = r.ok() ? *r : bridge::json("error: " + r.message()); };
    if (e && e->run) e->run(std::move(c));
    return answer;
}

// The package kind is what the updater and the page's update routine go by: a Windows
// build that called itself an AppImage would look for the wrong installers.
TEST(AppCommands, AnswerTheProgramsOwnFacts) {
    bridge::registry commands;
    register_app_commands(commands, "0.1.1");
#ifdef _WIN32
    EXPECT_EQ(answer_of(commands, "plugin:app|bundle_type"), "msi");
#else
    EXPECT_EQ(answer_of(commands, "plugin:app|bundle_type"), "appimage");
#endif
    EXPECT_EQ(answer_of(commands, "plugin:app|version"), "0.1.1");
    EXPECT_EQ(answer_of(commands, "plugin:app|identifier"), "com.tavrin.app");
}

}  // namespace
}  // namespace tavrin::app
