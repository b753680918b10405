#pragma once
// Owns one GObject reference.

#include <glib-object.h>

#include <memory>

namespace tavrin::platform {

struct gobject_unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

template <class T>
using gobject_ptr = std::unique_ptr<T, gobject_unref>;

}  // namespace tavrin::platform
