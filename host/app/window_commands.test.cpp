#include "app/window_commands.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    const auto commands = bridge::registry::make(app_command_rows("0.1.1")).value();
#ifdef _WIN32
    EXPECT_EQ(answer_of(commands, "plugin:app|bundle_type"), "msi");
#else
    EXPECT_EQ(answer_of(commands, "plugin:app|bundle_type"), "appimage");
#endif
    EXPECT_EQ(answer_of(commands, "plugin:app|version"), "0.1.1");
    EXPECT_EQ(answer_of(commands, "plugin:app|identifier"), "com.tavrin.app");
}

// A window whose print dialog stays open until the test ends the job.
class printing_window final : public platform::window_ops {
  public:
    std::vector<std::function<void(result<void>)>> open_jobs;

    void print_page(std::function<void(result<void>)> done) override { open_jobs.push_back(std::move(done)); }
    void minimize() override {}
    void toggle_maximize() override {}
    void close() override {}
    void start_dragging() override {}
    [[nodiscard]] bool is_maximized() const override { return false; }
    [[nodiscard]] bool is_minimized() const override { return false; }
    [[nodiscard]] bool is_focused() const override { return true; }
    [[nodiscard]] bool is_visible() const override { return true; }
    [[nodiscard]] bool is_fullscreen() const override { return false; }
    [[nodiscard]] std::string title() const override { return "TAVRIN"; }
    [[nodiscard]] platform::size inner_size() const override { return {1400, 900}; }
    [[nodiscard]] platform::size outer_size() const override { return {1400, 900}; }
    [[nodiscard]] platform::position outer_position() const override { return {0, 0}; }
    [[nodiscard]] double scale_factor() const override { return 1; }
    [[nodiscard]] std::string theme() const override { return "light"; }
};

// Each call used to open one more modal dialog over the window: one job at a time, the
// next accepted once the open one has ended, however it ended.
TEST(WindowCommands, PrintOneJobAtATime) {
    printing_window w;
    const auto commands = bridge::registry::make(window_command_rows([&w] { return &w; })).value();
    const std::string refused = "error: " + std::string(print_already_open);

    const auto print = [&commands] {
        auto answer = std::make_shared<bridge::json>("pending");
        bridge::call c;
        c.command = "plugin:webview|print";
        c.args = bridge::json::object();
        c.respond = [answer](result<bridge::json> r) { *answer = r.ok() ? *r : bridge::json("error: " + r.message()); };
        commands.find(c.command)->run(std::move(c));
        return answer;
    };

    const auto first = print();
    EXPECT_EQ(*print(), refused);
    EXPECT_EQ(*print(), refused);
    ASSERT_EQ(w.open_jobs.size(), 1u);
    EXPECT_EQ(*first, "pending");

    w.open_jobs[0](fail("printing failed: cancelled"));
    EXPECT_EQ(*first, "error: printing failed: cancelled");
    const auto second = print();
    ASSERT_EQ(w.open_jobs.size(), 2u) << "a second job once the first has ended";
    w.open_jobs[1]({});
    EXPECT_EQ(*second, nullptr);
}

}  // namespace
}  // namespace tavrin::app
