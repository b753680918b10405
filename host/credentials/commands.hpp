#pragma once

#include "bridge/registry.hpp"

namespace tavrin::credentials {

// The host's own commands: load_db_key {keyId}, store_db_key {keyId, key} and
// delete_db_key {keyId} (used to forget the session token at sign-out). Their arguments are
// checked on the UI thread; the store is called on a worker of its own, with a time limit
// (store_worker.hpp), and the page hears the answer when it comes. The rows share one
// worker.
bridge::command_rows command_rows();

}  // namespace tavrin::credentials
