/*
 * Holds back the first close a listening page hears of; waiting_ never resets, so later ones pass.
 */
#include "app/close_guard.hpp"

namespace tavrin::app {

bool close_guard::allow_close() {
    if (waiting_) return true;
    if (!hooks_.tell_page()) return true;
    waiting_ = true;
    hooks_.after(bound_, hooks_.close_window);
    return false;
}

}  // namespace tavrin::app
