// Looking at other programs' windows from outside: find one by its title, read a rectangle
// of its pixels. Those windows come and go while they are looked at (a program replaces
// its first window, a helper process opens and closes one): an X error on a window that
// vanished meanwhile only means "not there", and the search goes on.
#pragma once

#include <X11/Xlib.h>

namespace bench {

/** Install, once per process, the X error handler that lets vanished windows pass. */
void ignore_vanished_windows();

/** The first window below `w` (itself included) whose name is `title`; 0 when none. */
Window find_window(Display* d, Window w, const char* title);

/** Whether the rectangle of `w` shows the colour `rgb` (0xrrggbb) somewhere. */
bool shows_colour(Display* d, Window w, int x, int y, int width, int height, unsigned long rgb);

/** Whether an X request on `w` failed because the window is gone, since the last call. */
bool vanished(Window w);

}  // namespace bench
