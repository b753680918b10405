#pragma once
// What the host and its web process module say to each other, on both sides of WebKit's
// user messages.

#include <glib.h>

#include "bridge/wire.hpp"

namespace tavrin::page_protocol {

inline constexpr const char* call_message = "tavrin:call";          // s: the call's JSON, + its byte files
inline constexpr const char* answer_message = "tavrin:answer";      // (kind, region, length, payload)
inline constexpr const char* released_message = "tavrin:released";  // u: a shared region copied out

// The most byte arrays one call carries beside its JSON, and their most bytes in all.
inline constexpr guint max_attached_files = bridge::wire::max_attached_arrays;
inline constexpr gsize max_attached_bytes = bridge::wire::max_attached_bytes;

// Answer kinds: the failure text, JSON text, bytes inline, bytes in a shared region. The
// page sees the first three.
enum answer_kind : guint {
    failure_answer = bridge::wire::failure_answer,
    json_answer = bridge::wire::json_answer,
    inline_bytes = bridge::wire::bytes_answer,
    shared_bytes_answer = 3,  // between the host and the module only: the page gets kind 2
};

}  // namespace tavrin::page_protocol
