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

// A command on the one entry `keyId` names.
bridge::handler on_entry(std::shared_ptr<store_worker> worker, result<json> (*work)(const entry&)) {
    return [worker, work](bridge::call c) {
        auto key_id = bridge::string_arg(c, "keyId");
        if (!key_id) return c.respond(key_id.take_error());
        auto e = make_entry(*key_id);
        if (!e) return c.respond(e.take_error());
        worker->run([e = std::move(*e), work] { return work(e); }, std::move(c.respond));
    };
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

bridge::handler store(std::shared_ptr<store_worker> worker) {
    return [worker](bridge::call c) {
        auto key_id = bridge::string_arg(c, "keyId");
        if (!key_id) return c.respond(key_id.take_error());
        auto key = bridge::string_arg(c, "key");
        if (!key) return c.respond(key.take_error());
        auto e = make_entry(*key_id);
        if (!e) return c.respond(e.take_error());
        if (auto fits = check_key(*key); !fits) return c.respond(fits.take_error());
        // The worker's copy of the key is zeroed once the store has it; so is the call's.
        auto held = std::make_shared<std::string>(std::move(*key));
        sodium_memzero(c.args["key"].get_ref<std::string&>().data(), held->size());
        worker->run(
            [e = std::move(*e), held]() -> result<json> {
                auto written = write(e, *held);
                sodium_memzero(held->data(), held->size());
                if (!written) return written.take_error();
                return json(nullptr);
            },
            std::move(c.respond));
    };
}

}  // namespace

void register_commands(bridge::registry& commands) {
    auto worker = std::make_shared<store_worker>(store_time_limit);
    // While the page loads: a restored session's first reads then wait for no set-up.
    worker->run([]() -> result<json> { prepare(); return json(nullptr); }, [](result<json>) {});
    commands.add("load_db_key", on_entry(worker, load), bridge::origin_kind::own);
    commands.add("store_db_key", store(worker), bridge::origin_kind::own);
    commands.add("delete_db_key", on_entry(worker, forget), bridge::origin_kind::own);
}

}  // namespace tavrin::credentials
