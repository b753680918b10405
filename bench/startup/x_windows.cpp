#include "x_windows.hpp"

#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {
namespace {

// The last window a request failed on because it was gone; X errors arrive on the thread
// that waits for the reply, so one slot is enough for this single-threaded reader.
Window gone = 0;

int on_x_error(Display* d, XErrorEvent* e) {
    // BadWindow / BadDrawable: destroyed between listing and asking. BadMatch on GetImage:
    // unmapped or partly off screen while it is being replaced.
    if (e->error_code == BadWindow || e->error_code == BadDrawable ||
        (e->error_code == BadMatch && e->request_code == X_GetImage)) {
        gone = e->resourceid;
        return 0;
    }
    char text[256];
    XGetErrorText(d, e->error_code, text, sizeof text);
    std::fprintf(stderr, "X error %s (request %d)\n", text, e->request_code);
    std::exit(2);
}

}  // namespace

void ignore_vanished_windows() { XSetErrorHandler(on_x_error); }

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
    XImage* image = XGetImage(d, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return false;
    bool seen = false;
    for (int j = 0; j < height && !seen; ++j)
        for (int i = 0; i < width && !seen; ++i) seen = (XGetPixel(image, i, j) & 0xffffff) == rgb;
    XDestroyImage(image);
    return seen;
}

bool vanished(Window w) {
    const bool was = w != 0 && gone == w;
    gone = 0;
    return was;
}

}  // namespace bench
