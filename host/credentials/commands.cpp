/*
 * Answers the commands that load, store and delete a key. Each handler reads its arguments, builds
 * the entry and only then calls the store. It responds exactly once, with the first error met or
 * with the result.
 */
#include "credentials/commands.hpp"

#include <sodium.h>

#include "bridge/args.hpp"
#include "credentials/store.hpp"

namespace tavrin::credentials {
namespace {

using bridge::json;

void load(bridge::call c) {
    auto key_id = bridge::string_arg(c, "keyId");
    if (!key_id) return c.respond(key_id.take_error());
    auto e = make_entry(*key_id);
    if (!e) return c.respond(e.take_error());
    auto stored = read(*e);
    if (!stored) return c.respond(stored.take_error());
    // A missing entry is answered with null, so the caller can tell it from a failing store.
    if (!*stored) return c.respond(json(nullptr));
    json answer(**stored);
    // The answer already holds its own copy, so the string that came from the store can be zeroed
    // before responding.
    sodium_memzero((*stored)->data(), (*stored)->size());
    c.respond(std::move(answer));
}

void store(bridge::call c) {
    auto key_id = bridge::string_arg(c, "keyId");
    if (!key_id) return c.respond(key_id.take_error());
    auto key = bridge::string_arg(c, "key");
    if (!key) return c.respond(key.take_error());
    auto e = make_entry(*key_id);
    if (!e) return c.respond(e.take_error());
    if (auto fits = check_key(*key); !fits) return c.respond(fits.take_error());
    auto written = write(*e, *key);
    // Comes before the result is looked at, so this string is zeroed whether or not the write
    // succeeded.
    sodium_memzero(key->data(), key->size());
    if (!written) return c.respond(written.take_error());
    c.respond(json(nullptr));
}

void forget(bridge::call c) {
    auto key_id = bridge::string_arg(c, "keyId");
    if (!key_id) return c.respond(key_id.take_error());
    auto e = make_entry(*key_id);
    if (!e) return c.respond(e.take_error());
    auto removed = remove(*e);
    if (!removed) return c.respond(removed.take_error());
    c.respond(json(nullptr));
}

}  // namespace

void register_commands(bridge::registry& commands) {
    commands.add("load_db_key", load, bridge::origin_kind::own);
    commands.add("store_db_key", store, bridge::origin_kind::own);
    commands.add("delete_db_key", forget, bridge::origin_kind::own);
}

}  // namespace tavrin::credentials
