// Runs against a real Secret Service: scripts/with-session provides a private bus and an
// unlocked throwaway keyring.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>

#include "bridge/registry.hpp"
#include "credentials/commands.hpp"

namespace {

using tavrin::bridge::json;

// The commands answer from the store's worker: the test waits for it.
json run(const tavrin::bridge::registry& commands, const std::string& name, json args, std::string* failure = nullptr) {
    // Shared with the callback: the worker may still be inside set_value when this function has
    // its answer and returns, so the promise cannot live on this stack alone.
    auto heard = std::make_shared<std::promise<tavrin::result<json>>>();
    auto future = heard->get_future();
    commands.find(name)->run({name, std::move(args), {}, [heard](tavrin::result<json> r) { heard->set_value(r); }, {}});
    // Longer than the worker's own limit of 10 s per call, so a store that hangs shows up as the
    // time-limit failure text and not as a timeout here.
    EXPECT_EQ(future.wait_for(std::chrono::seconds(40)), std::future_status::ready) << name;
    const auto answer = std::make_optional(future.get());
    if (!answer->ok()) {
        if (failure) *failure = answer->message();
        return "FAILED";
    }
    return answer->value();
}

// gtest builds the fixture anew for each test, so each has its own registry and store worker. The
// keyring is shared and outlasts them, which is why the tests that store something use ids of
// their own.
class CredentialStore : public ::testing::Test {
  protected:
    tavrin::bridge::registry commands = tavrin::bridge::registry::make(tavrin::credentials::command_rows()).value();
};

TEST_F(CredentialStore, MissingEntryIsNullThenStoredKeyComesBackUntilDeleted) {
    // The process id keeps this entry apart from those of other test processes; the first load
    // relies on finding nothing.
    const std::string id = "test-" + std::to_string(::getpid());
    EXPECT_EQ(run(commands, "load_db_key", {{"keyId", id}}), json(nullptr));

    EXPECT_EQ(run(commands, "store_db_key", {{"keyId", id}, {"key", "première clé"}}), json(nullptr));
    // The second store under the same id must replace the first. The accented letters take two
    // bytes in UTF-8 and the check mark three, and all must come back unchanged.
    EXPECT_EQ(run(commands, "store_db_key", {{"keyId", id}, {"key", "clé définitive ✓"}}), json(nullptr));
    EXPECT_EQ(run(commands, "load_db_key", {{"keyId", id}}), json("clé définitive ✓"));

    EXPECT_EQ(run(commands, "delete_db_key", {{"keyId", id}}), json(nullptr));
    // Delete answers null whether or not there was an entry, so it is this load that shows the key
    // is gone.
    EXPECT_EQ(run(commands, "load_db_key", {{"keyId", id}}), json(nullptr));
}

TEST_F(CredentialStore, RefusesBeforeTouchingTheStore) {
    std::string failure;
    // 600 characters exceed the 513 allowed, so make_entry refuses the id before the call reaches
    // the worker.
    run(commands, "load_db_key", {{"keyId", std::string(600, 'x')}}, &failure);
    EXPECT_EQ(failure, "Attribute 'user' is longer than platform limit of 513 chars");
    // `keyId` is read first and is fine here, so the failure names `key`.
    run(commands, "store_db_key", {{"keyId", "k"}}, &failure);
    EXPECT_EQ(failure, "invalid args `key` for command `store_db_key`: command store_db_key missing required key key");
    run(commands, "load_db_key", {{"keyId", 5}}, &failure);
    EXPECT_EQ(failure, "invalid args `keyId` for command `load_db_key`: invalid type: integer `5`, expected a string");
}

TEST_F(CredentialStore, UndecodableSecretWrittenByAnotherProgramFails) {
    const std::string id = "binary-" + std::to_string(::getpid());
    // The same attributes as the store's own schema, so that load_db_key finds the item written
    // around it.
    static const SecretSchema schema = {"com.tavrin.app.Credential",
                                        SECRET_SCHEMA_DONT_MATCH_NAME,
                                        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, {}}},
                                        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    // 0xFF and 0xFE occur nowhere in UTF-8. The array has no terminator, so sizeof gives exactly
    // the 3 bytes.
    const char bad[] = {'\xff', '\xfe', 'a'};
    SecretValue* value = secret_value_new(bad, sizeof bad, "application/octet-stream");
    ASSERT_TRUE(secret_password_store_binary_sync(&schema, SECRET_COLLECTION_DEFAULT, "other", value, nullptr, nullptr,
                                                  "service", "com.tavrin.app", "account", id.c_str(), nullptr));
    secret_value_unref(value);
    std::string failure;
    run(commands, "load_db_key", {{"keyId", id}}, &failure);
    EXPECT_EQ(failure, "Data is not UTF-8 encoded");
    // Removal never looks at the secret, so an item that cannot be decoded can still be cleared
    // from the keyring.
    run(commands, "delete_db_key", {{"keyId", id}});
}

}  // namespace
