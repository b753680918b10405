#include "credentials/commands.hpp"

#include <sodium.h>

#include <memory>

#include "bridge/args.hpp"
#include "credentials/store.hpp"
#include "credentials/store_worker.hpp"

namespace tavrin::credentials {
namespace {

using bridge::json;

// The arguments are read on the UI thread, so that a refused call never waits; the store is
// called on the worker.

// The entry `keyId` names.
result<entry> read_entry(const bridge::call& c) {
    auto key_id = bridge::string_arg(c, "keyId");
    if (!key_id) return key_id.take_error();
    return make_entry(*key_id);
}

struct key_to_store {
    entry e;
    // Zeroed by the worker once the store has it.
    std::shared_ptr<std::string> key;
};

// The entry and the key, which is taken out of the call: its text there is zeroed.
result<key_to_store> read_key_to_store(bridge::call& c) {
    auto key_id = bridge::string_arg(c, "keyId");
    if (!key_id) return key_id.take_error();
    auto key = bridge::string_arg(c, "key");
    if (!key) return key.take_error();
    auto e = make_entry(*key_id);
    if (!e) return e.take_error();
    auto held = std::make_shared<std::string>(std::move(*key));
    sodium_memzero(c.args["key"].get_ref<std::string&>().data(), held->size());
    if (auto fits = check_key(*held); !fits) {
        sodium_memzero(held->data(), held->size());
        return fits.take_error();
    }
    return key_to_store{std::move(*e), std::move(held)};
}

result<json> load(const entry& e) {
    auto stored = read(e);
    if (!stored) return stored.take_error();
    if (!*stored) return json(nullptr);
    json answer(**stored);
    sodium_memzero((*stored)->data(), (*stored)->size());
    return answer;
}

result<json> forget(const entry& e) {
    auto removed = remove(e);
    if (!removed) return removed.take_error();
    return json(nullptr);
}

result<json> store(const key_to_store& k) {
    auto written = write(k.e, *k.key);
    sodium_memzero(k.key->data(), k.key->size());
    if (!written) return written.take_error();
    return json(nullptr);
}

// A handler that leaves `work` on what was read to the worker, which answers.
template <class Value>
auto on_worker(std::shared_ptr<store_worker> worker, result<json> (*work)(const Value&)) {
    return [worker = std::move(worker), work](Value v, bridge::call c) {
        worker->run([v = std::move(v), work] { return work(v); }, std::move(c.respond));
    };
}

}  // namespace

bridge::command_rows command_rows() {
    using bridge::admits, bridge::command_row, bridge::runs_on;
    auto worker = std::make_shared<store_worker>(store_time_limit);
    // While the page loads: a restored session's first reads then wait for no set-up.
    worker->run([]() -> result<json> { prepare(); return json(nullptr); }, [](result<json>) {});
    return {
        command_row::make("load_db_key", admits::own(), runs_on::worker, read_entry, on_worker(worker, load)),
        command_row::make("store_db_key", admits::own(), runs_on::worker, read_key_to_store, on_worker(worker, store)),
        command_row::make("delete_db_key", admits::own(), runs_on::worker, read_entry, on_worker(worker, forget)),
    };
}

}  // namespace tavrin::credentials
