#pragma once
// What the host and its web process module say to each other, on both sides of WebKit's
// user messages.

#include <glib.h>

namespace tavrin::page_protocol {

inline constexpr const char* call_message = "tavrin:call";          // s: the call's JSON, + its byte files
inline constexpr const char* answer_message = "tavrin:answer";      // (kind, region, length, payload)
inline constexpr const char* released_message = "tavrin:released";  // u: a shared region copied out

// The most byte arrays one call carries beside its JSON, and their most bytes in all.
inline constexpr guint max_attached_files = 16;
inline constexpr gsize max_attached_bytes = gsize{256} * 1024 * 1024;

// Answer kinds: the failure text, JSON text, bytes inline, bytes in a shared region. The
// page sees the first three.
enum answer_kind : guint { failure_answer = 0, json_answer = 1, inline_bytes = 2, shared_bytes_answer = 3 };

}  // namespace tavrin::page_protocol
