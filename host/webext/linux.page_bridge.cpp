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

#include "core/linux.gobject_ptr.hpp"
#include "webext/page_protocol.hpp"

namespace {

using namespace tavrin::page_protocol;
using tavrin::gbytes_ptr;
using tavrin::gerror;
using tavrin::gobject_ptr;
using tavrin::gvariant_ptr;

constexpr const char* native_name = "__TAVRIN_NATIVE__";

JSCValue* payload_value(JSCContext* context, guint kind, GVariant* payload) {
    gsize size = 0;
    const void* data = g_variant_get_fixed_array(payload, &size, 1);
    if (kind != inline_bytes) {
        const gbytes_ptr bytes(g_variant_get_data_as_bytes(payload));
        return jsc_value_new_string_from_bytes(context, bytes.get());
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

// `data` is the page's answer function, with the reference post() took for this reply.
void on_reply(GObject* page, GAsyncResult* outcome, gpointer data) {
    const gobject_ptr<JSCValue> answer(static_cast<JSCValue*>(data));
    JSCContext* context = jsc_value_get_context(answer.get());
    gerror error;
    const gobject_ptr<WebKitUserMessage> reply(
        webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), outcome, error.out()));
    guint kind = failure_answer;
    gobject_ptr<JSCValue> payload;
    if (reply) {
        guint region = 0, length = 0;
        GVariant* body = nullptr;
        g_variant_get(webkit_user_message_get_parameters(reply.get()), "(uuu@ay)", &kind, &region, &length, &body);
        const gvariant_ptr held(body);
        if (kind == shared_bytes_answer) {
            payload.reset(shared_payload(context, WEBKIT_WEB_PAGE(page), reply.get(), region, length));
            kind = inline_bytes;
            if (!payload) {
                kind = failure_answer;
                payload.reset(jsc_value_new_string(context, "the host's answer could not be read"));
            }
        } else {
            payload.reset(payload_value(context, kind, body));
        }
    } else {
        payload.reset(jsc_value_new_string(context, error.message()));
    }
    const gobject_ptr<JSCValue> ignored(
        jsc_value_function_call(answer.get(), G_TYPE_UINT, kind, JSC_TYPE_VALUE, payload.get(), G_TYPE_NONE));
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

// One descriptor per Uint8Array of `attached`, in order; none when one cannot be made.
gobject_ptr<GUnixFDList> attached_files(JSCValue* attached) {
    gobject_ptr<GUnixFDList> files(g_unix_fd_list_new());
    if (!jsc_value_is_array(attached)) return files;
    const gobject_ptr<JSCValue> count_value(jsc_value_object_get_property(attached, "length"));
    const auto count = static_cast<guint>(jsc_value_to_int32(count_value.get()));
    if (count > max_attached_files) return nullptr;
    for (guint i = 0; i < count; ++i) {
        const gobject_ptr<JSCValue> item(jsc_value_object_get_property_at_index(attached, i));
        const bool bytes =
            jsc_value_is_typed_array(item.get()) && jsc_value_typed_array_get_type(item.get()) == JSC_TYPED_ARRAY_UINT8;
        gsize size = 0;
        const void* data = bytes ? jsc_value_typed_array_get_data(item.get(), &size) : nullptr;
        const int fd = bytes ? sealed_copy(data, size) : -1;
        const bool added = fd >= 0 && g_unix_fd_list_append(files.get(), fd, nullptr) >= 0;
        if (fd >= 0) close(fd);  // the list holds its own duplicate
        if (!added) return nullptr;
    }
    return files;
}

void answer_failure(JSCValue* answer, const char* text) {
    const gobject_ptr<JSCValue> payload(jsc_value_new_string(jsc_value_get_context(answer), text));
    const gobject_ptr<JSCValue> ignored(
        jsc_value_function_call(answer, G_TYPE_UINT, failure_answer, JSC_TYPE_VALUE, payload.get(), G_TYPE_NONE));
}

void post(const char* message, JSCValue* attached, JSCValue* answer, gpointer page) {
    if (!message || !jsc_value_is_function(answer)) return;
    const auto files = attached_files(attached);
    if (!files) return answer_failure(answer, "the call's bytes could not be handed to the host");
    WebKitUserMessage* call = webkit_user_message_new_with_fd_list(
        call_message, g_variant_new_string(message), g_unix_fd_list_get_length(files.get()) > 0 ? files.get() : nullptr);
    // The call is floating: sending takes it. on_reply adopts the answer's new reference.
    webkit_web_page_send_message_to_view(WEBKIT_WEB_PAGE(page), call, nullptr, on_reply, g_object_ref(answer));
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    if (!webkit_frame_is_main_frame(frame)) return;
    const gobject_ptr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world));
    const gobject_ptr<JSCValue> function(jsc_value_new_function(context.get(), "post", G_CALLBACK(post), page, nullptr,
                                                                G_TYPE_NONE, 3, G_TYPE_STRING, JSC_TYPE_VALUE,
                                                                JSC_TYPE_VALUE));
    const gobject_ptr<JSCValue> global(jsc_context_get_global_object(context.get()));
    // Configurable, so that the bridge script can take it and remove it from the page's reach.
    jsc_value_object_define_property_data(global.get(), native_name, JSC_VALUE_PROPERTY_CONFIGURABLE, function.get());
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                     nullptr);
}
