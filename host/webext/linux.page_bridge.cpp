// Loaded by WebKit into the web process. Gives the page's bridge script one native
// function, post(message, attached, answer), that sends a call to the host as a user
// message; the byte arrays in `attached` go with it as sealed memory files, one descriptor
// each, so that large bodies are neither encoded nor copied through the message. The
// host's reply comes back to `answer` as (kind, payload): 0 failure text, 1 JSON text,
// 2 bytes as a Uint8Array. Large byte answers wait in a shared memory region of the host's
// (reply kind 3): they are copied out once, and the region is handed back at once.

#include <webkit2/webkit-web-extension.h>

#include <gio/gunixfdlist.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "webext/page_protocol.hpp"

namespace {

using namespace tavrin::page_protocol;

constexpr const char* native_name = "__TAVRIN_NATIVE__";

JSCValue* payload_value(JSCContext* context, guint kind, GVariant* payload) {
    gsize size = 0;
    const void* data = g_variant_get_fixed_array(payload, &size, 1);
    if (kind != inline_bytes) {
        GBytes* bytes = g_variant_get_data_as_bytes(payload);
        JSCValue* text = jsc_value_new_string_from_bytes(context, bytes);
        g_bytes_unref(bytes);
        return text;
    }
    // One copy into memory the engine owns (it refuses array buffers over outside memory).
    JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size);
    if (size > 0) std::memcpy(jsc_value_typed_array_get_data(array, nullptr), data, size);
    return array;
}

// Shared regions by number, mapped once each.
struct mapping {
    const std::uint8_t* memory;
    std::size_t size;
};
std::unordered_map<guint, mapping> regions;

std::optional<mapping> region_memory(guint region, WebKitUserMessage* reply) {
    if (const auto found = regions.find(region); found != regions.end()) return found->second;
    GUnixFDList* fds = webkit_user_message_get_fd_list(reply);
    const int fd = fds && g_unix_fd_list_get_length(fds) == 1 ? g_unix_fd_list_get(fds, 0, nullptr) : -1;
    if (fd < 0) return std::nullopt;
    struct stat about {};
    const auto size = fstat(fd, &about) == 0 ? static_cast<std::size_t>(about.st_size) : 0;
    void* memory = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    close(fd);
    if (memory == MAP_FAILED) return std::nullopt;
    return regions[region] = mapping{static_cast<const std::uint8_t*>(memory), size};
}

JSCValue* shared_payload(JSCContext* context, WebKitWebPage* page, WebKitUserMessage* reply, guint region, guint length) {
    const auto shared = region_memory(region, reply);
    if (!shared || length > shared->size) return nullptr;
    JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, length);
    if (length > 0) std::memcpy(jsc_value_typed_array_get_data(array, nullptr), shared->memory, length);
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(released_message, g_variant_new_uint32(region)),
                                         nullptr, nullptr, nullptr);
    return array;
}

void on_reply(GObject* page, GAsyncResult* outcome, gpointer data) {
    auto* answer = static_cast<JSCValue*>(data);
    JSCContext* context = jsc_value_get_context(answer);
    GError* error = nullptr;
    WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), outcome, &error);
    guint kind = failure_answer;
    JSCValue* payload = nullptr;
    if (reply) {
        guint region = 0, length = 0;
        GVariant* body = nullptr;
        g_variant_get(webkit_user_message_get_parameters(reply), "(uuu@ay)", &kind, &region, &length, &body);
        if (kind == shared_bytes_answer) {
            payload = shared_payload(context, WEBKIT_WEB_PAGE(page), reply, region, length);
            kind = inline_bytes;
            if (!payload) {
                kind = failure_answer;
                payload = jsc_value_new_string(context, "the host's answer could not be read");
            }
        } else {
            payload = payload_value(context, kind, body);
        }
        g_variant_unref(body);
        g_object_unref(reply);
    } else {
        payload = jsc_value_new_string(context, error->message);
        g_error_free(error);
    }
    JSCValue* ignored = jsc_value_function_call(answer, G_TYPE_UINT, kind, JSC_TYPE_VALUE, payload, G_TYPE_NONE);
    if (ignored) g_object_unref(ignored);
    g_object_unref(payload);
    g_object_unref(answer);
}

// A memory file holding `size` bytes from `data`, sealed against any later change; -1 on failure.
int sealed_copy(const void* data, std::size_t size) {
    const int fd = memfd_create("tavrin-call-bytes", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    const auto* from = static_cast<const std::uint8_t*>(data);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = write(fd, from + done, size - done);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One descriptor per Uint8Array of `attached`, in order; nullptr when one cannot be made.
GUnixFDList* attached_files(JSCValue* attached) {
    GUnixFDList* files = g_unix_fd_list_new();
    if (!jsc_value_is_array(attached)) return files;
    JSCValue* count_value = jsc_value_object_get_property(attached, "length");
    const auto count = static_cast<guint>(jsc_value_to_int32(count_value));
    g_object_unref(count_value);
    if (count > max_attached_files) {
        g_object_unref(files);
        return nullptr;
    }
    for (guint i = 0; i < count; ++i) {
        JSCValue* item = jsc_value_object_get_property_at_index(attached, i);
        const bool bytes = jsc_value_is_typed_array(item) && jsc_value_typed_array_get_type(item) == JSC_TYPED_ARRAY_UINT8;
        gsize size = 0;
        const void* data = bytes ? jsc_value_typed_array_get_data(item, &size) : nullptr;
        const int fd = bytes ? sealed_copy(data, size) : -1;
        g_object_unref(item);
        const bool added = fd >= 0 && g_unix_fd_list_append(files, fd, nullptr) >= 0;
        if (fd >= 0) close(fd);  // the list holds its own duplicate
        if (!added) {
            g_object_unref(files);
            return nullptr;
        }
    }
    return files;
}

void answer_failure(JSCValue* answer, const char* text) {
    JSCValue* payload = jsc_value_new_string(jsc_value_get_context(answer), text);
    JSCValue* ignored = jsc_value_function_call(answer, G_TYPE_UINT, failure_answer, JSC_TYPE_VALUE, payload, G_TYPE_NONE);
    if (ignored) g_object_unref(ignored);
    g_object_unref(payload);
}

void post(const char* message, JSCValue* attached, JSCValue* answer, gpointer page) {
    if (!message || !jsc_value_is_function(answer)) return;
    GUnixFDList* files = attached_files(attached);
    if (!files) return answer_failure(answer, "the call's bytes could not be handed to the host");
    WebKitUserMessage* call = webkit_user_message_new_with_fd_list(
        call_message, g_variant_new_string(message), g_unix_fd_list_get_length(files) > 0 ? files : nullptr);
    g_object_unref(files);
    webkit_web_page_send_message_to_view(WEBKIT_WEB_PAGE(page), call, nullptr, on_reply, g_object_ref(answer));
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    if (!webkit_frame_is_main_frame(frame)) return;
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* function = jsc_value_new_function(context, "post", G_CALLBACK(post), page, nullptr, G_TYPE_NONE, 3,
                                                G_TYPE_STRING, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
    JSCValue* global = jsc_context_get_global_object(context);
    // Configurable, so that the bridge script can take it and remove it from the page's reach.
    jsc_value_object_define_property_data(global, native_name, JSC_VALUE_PROPERTY_CONFIGURABLE, function);
    g_object_unref(global);
    g_object_unref(function);
    g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                     nullptr);
}
