#pragma once
// The window operations of the Chromium lane's windowless host: the page's title bar works
// on a window that exists only as this state, sized as the lane's viewport. Closing it ends
// the lane host, as closing the program's window ends the program.

#include <functional>
#include <string>

#include "config/app_config.hpp"
#include "platform/window.hpp"

namespace tavrin::lane {

class headless_window final : public platform::window_ops {
  public:
    explicit headless_window(std::function<void()> closed) : closed_(std::move(closed)) {}
    void minimize() override { minimized_ = true; }
    void toggle_maximize() override { maximized_ = !maximized_; }
    void close() override { closed_(); }
    void start_dragging() override {}
    [[nodiscard]] bool is_maximized() const override { return maximized_; }
    [[nodiscard]] bool is_minimized() const override { return minimized_; }
    [[nodiscard]] bool is_focused() const override { return true; }
    [[nodiscard]] bool is_visible() const override { return true; }
    [[nodiscard]] bool is_fullscreen() const override { return false; }
    [[nodiscard]] std::string title() const override { return std::string(config::main_window.title); }
    [[nodiscard]] platform::size inner_size() const override {
        return {config::main_window.width, config::main_window.height};
    }
    [[nodiscard]] platform::size outer_size() const override { return inner_size(); }
    [[nodiscard]] platform::position outer_position() const override { return {0, 0}; }
    [[nodiscard]] double scale_factor() const override { return 1.0; }
    [[nodiscard]] std::string theme() const override { return "dark"; }
    void print_page(std::function<void(result<void>)> done) override {
        done(fail("the Chromium lane has no print dialog"));
    }

  private:
    std::function<void()> closed_;
    bool maximized_ = false;
    bool minimized_ = false;
};

}  // namespace tavrin::lane
