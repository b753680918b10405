#pragma once

#include "bridge/registry.hpp"

namespace tavrin::credentials {

// The host's own commands: load_db_key {keyId}, store_db_key {keyId, key} and
// delete_db_key {keyId} (used to forget the session token at sign-out). They run
// synchronously on the UI thread.
void register_commands(bridge::registry& commands);

}  // namespace tavrin::credentials
