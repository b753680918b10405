// Waits until a window's rectangle shows a given colour, and prints how long that took
// from the moment it was started. Used to time "drawn" from outside a program:
//
//   bench_wait_for_pixels <window title> <x> <y> <w> <h> <rrggbb> <timeout ms>
//
// Prints the milliseconds since its own start and exits 0; exits 1 on timeout.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

Window find_window(Display* d, Window w, const char* title) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = find_window(d, children[i], title);
    if (children) XFree(children);
    return found;
}

bool shows_colour(Display* d, Window w, int x, int y, int width, int height, unsigned long rgb) {
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XImage* image = XGetImage(d, w, x, y, width, height, AllPlanes, ZPixmap);
    XSync(d, False);
    XSetErrorHandler(previous);
    if (!image) return false;
    bool seen = false;
    for (int j = 0; j < height && !seen; ++j)
        for (int i = 0; i < width && !seen; ++i) seen = (XGetPixel(image, i, j) & 0xffffff) == rgb;
    XDestroyImage(image);
    return seen;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    if (argc != 8) {
        std::fprintf(stderr, "usage: %s title x y w h rrggbb timeout_ms\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), w = std::atoi(argv[4]), h = std::atoi(argv[5]);
    const unsigned long rgb = std::strtoul(argv[6], nullptr, 16);
    const auto deadline = started + std::chrono::milliseconds(std::atoi(argv[7]));
    Window window = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!window) window = find_window(d, DefaultRootWindow(d), argv[1]);
        if (window && shows_colour(d, window, x, y, w, h, rgb)) {
            const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
            std::printf("%.0f\n", ms.count());
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 1;
}
