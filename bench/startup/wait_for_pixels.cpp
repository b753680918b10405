// Waits until a window's rectangle shows a given colour, and prints how long that took
// from the moment it was started. Used to time "drawn" from outside a program:
//
//   bench_wait_for_pixels <window title> <x> <y> <w> <h> <rrggbb> <timeout ms>
//
// Prints the milliseconds since its own start and exits 0; exits 1 on timeout.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "x_windows.hpp"

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    if (argc != 8) {
        std::fprintf(stderr, "usage: %s title x y w h rrggbb timeout_ms\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    bench::ignore_vanished_windows();
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), w = std::atoi(argv[4]), h = std::atoi(argv[5]);
    const unsigned long rgb = std::strtoul(argv[6], nullptr, 16);
    const auto deadline = started + std::chrono::milliseconds(std::atoi(argv[7]));
    Window window = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!window) window = bench::find_window(d, DefaultRootWindow(d), argv[1]);
        if (window && bench::shows_colour(d, window, x, y, w, h, rgb)) {
            const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
            std::printf("%.0f\n", ms.count());
            return 0;
        }
        // The window found may have been replaced by another of the same title.
        if (bench::vanished(window)) window = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 1;
}
