#pragma once
// Owners of what GLib (and the libraries on it) hand over: one GObject reference, one
// reference of a counted type, one block to g_free, one GError. The code around them never
// frees by hand, so that an early return cannot leak and nothing is freed twice.

#include <glib-object.h>

#include <memory>
#include <utility>

namespace tavrin {

struct gobject_unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

template <class T>
using gobject_ptr = std::unique_ptr<T, gobject_unref>;

// Takes a floating reference (a GInitiallyUnowned just made) as the owner's own.
template <class T>
gobject_ptr<T> sink(T* object) {
    return gobject_ptr<T>(object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr);
}

// One reference of a type freed by `Free` (g_bytes_unref, g_variant_unref, g_free…).
template <auto Free>
struct glib_free {
    template <class T>
    void operator()(T* object) const {
        Free(object);
    }
};

template <class T, auto Free>
using glib_ptr = std::unique_ptr<T, glib_free<Free>>;

using gbytes_ptr = glib_ptr<GBytes, g_bytes_unref>;
using gerror_ptr = glib_ptr<GError, g_error_free>;
using gvariant_ptr = glib_ptr<GVariant, g_variant_unref>;
using gchar_ptr = glib_ptr<gchar, g_free>;
using gstrv_ptr = glib_ptr<gchar*, g_strfreev>;
using glist_ptr = glib_ptr<GList, g_list_free>;

// The GError a call may set through its GError** parameter.
class gerror {
  public:
    gerror() = default;
    gerror(const gerror&) = delete;
    gerror& operator=(const gerror&) = delete;
    ~gerror() { reset(); }

    // For the out parameter: drops what it held.
    GError** out() {
        reset();
        return &error_;
    }
    [[nodiscard]] GError* get() const { return error_; }
    explicit operator bool() const { return error_ != nullptr; }
    [[nodiscard]] const char* message(const char* otherwise = "unknown error") const {
        return error_ && error_->message ? error_->message : otherwise;
    }

  private:
    void reset() {
        if (auto* e = std::exchange(error_, nullptr)) g_error_free(e);
    }
    GError* error_ = nullptr;
};

}  // namespace tavrin
