/*
 * Keeps each key as one item in the Secret Service through libsecret's synchronous calls, which
 * block the calling thread until the service answers. Lookup, store and clear pass the same schema
 * and the same two attributes, service and account, so a later read or remove finds what write
 * stored. An error from read, write or remove goes through one translation into the two failure
 * texts, while prepare drops its own. The entry's target serves only as part of the item's label
 * here.
 */
#include <libsecret/secret.h>
#include <sodium.h>

#include <memory>

#include "config/app_config.hpp"
#include "core/linux.gobject_ptr.hpp"
#include "credentials/store.hpp"

namespace tavrin::credentials {
namespace {

const SecretSchema* schema() {
    // Static because its address is handed out. With DONT_MATCH_NAME the attributes alone decide a
    // match, so an item stored under another schema name is found too.
    static const SecretSchema s = {
        "com.tavrin.app.Credential",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

// No Secret Service on the bus is the store being unavailable for this session; every
// other error is a failure of the store itself.
error describe(const gerror& failure) {
    const GError* e = failure.get();
    const bool unreachable = g_error_matches(e, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                             g_error_matches(e, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
                             g_error_matches(e, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND) ||
                             g_error_matches(e, G_IO_ERROR, G_IO_ERROR_NOT_FOUND) ||
                             g_error_matches(e, G_DBUS_ERROR, G_DBUS_ERROR_NO_SERVER);
    std::string cause = failure.message();
    return fail((unreachable ? "Couldn't access platform secure storage: " : "Platform secure storage failure: ") +
                cause);
}

struct value_unref {
    void operator()(SecretValue* v) const { secret_value_unref(v); }
};

}  // namespace

result<std::optional<std::string>> read(const entry& e) {
    gerror err;
    std::unique_ptr<SecretValue, value_unref> value(secret_password_lookup_binary_sync(
        schema(), nullptr, err.out(), "service", e.service.c_str(), "account", e.account.c_str(), nullptr));
    if (err) return describe(err);
    // Null without an error means that no item matched. The error is tested first because a failed
    // lookup returns null as well.
    if (!value) return std::optional<std::string>{};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // Another program may have stored any bytes. Given a length, g_utf8_validate also refuses a
    // NUL inside it, so the bytes a, 0, b fail and are not taken for text.
    if (!g_utf8_validate(bytes, static_cast<gssize>(length), nullptr)) return fail("Data is not UTF-8 encoded");
    return std::optional<std::string>{std::string(bytes, length)};
}

result<void> write(const entry& e, const std::string& key) {
    // Our copy of the key is zeroed once the store has it.
    std::string copy = key;
    gerror err;
    const std::unique_ptr<SecretValue, value_unref> value(
        secret_value_new(copy.data(), static_cast<gssize>(copy.size()), "text/plain"));
    const std::string label = "TAVRIN — " + e.target;
    secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(), nullptr, err.out(),
                                      "service", e.service.c_str(), "account", e.account.c_str(), nullptr);
    // Ahead of the error check, so that the copy is zeroed after a failed store too.
    sodium_memzero(copy.data(), copy.size());
    if (err) return describe(err);
    return {};
}

void prepare() {
    // A search no entry of ours can match: the bus, the session and the collections are set
    // up as for a read.
    const std::string none = std::string(config::identifier) + ".none";
    gerror err;
    const std::unique_ptr<gchar, decltype(&secret_password_free)> found(
        secret_password_lookup_sync(schema(), nullptr, err.out(), "service", none.c_str(), "account", "", nullptr),
        secret_password_free);
}

result<void> remove(const entry& e) {
    gerror err;
    secret_password_clear_sync(schema(), nullptr, err.out(), "service", e.service.c_str(), "account", e.account.c_str(),
                               nullptr);
    // Only the error tells a failure: the call's own false also stands for "nothing matched",
    // which counts as success here.
    if (err) return describe(err);
    return {};
}

}  // namespace tavrin::credentials
