/*
 * Finds, stores and clears secrets by the attribute pair of service and account, which must be
 * spelled alike in all three calls. Errors are freed and reduced to an empty or false result.
 */
#include "platform/desktop/LibsecretStore.h"

#include <libsecret/secret.h>

namespace {

const SecretSchema* schema() {
    // Built once and kept for the whole run. The zeroed entries after the two attributes end the
    // list for libsecret.
    static const SecretSchema credentials = [] {
        SecretSchema made{};
        made.name = "org.trellune.Pro.Credentials";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &credentials;
}

// Drops an error; the caller answers only whether the call worked.
bool failed(GError* error) {
    if (!error) return false;
    g_error_free(error);
    return true;
}

} // namespace

std::optional<std::string> LibsecretStore::fetch(const std::string& service, const std::string& account) {
    GError* error = nullptr;
    // The attributes are variadic name and value pairs, and the last nullptr ends them; without it
    // libsecret would read past the arguments.
    SecretValue* value = secret_password_lookup_binary_sync(
        schema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(), nullptr);
    // A missing item and a failed lookup both give none.
    if (failed(error) || !value) return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // The bytes belong to `value`, so they are copied before it is released. The explicit length
    // keeps zero bytes within the data.
    std::string data(bytes, length);
    secret_value_unref(value);
    return data;
}

bool LibsecretStore::write(const std::string& service, const std::string& account, const std::string& data) {
    GError* error = nullptr;
    SecretValue* value = secret_value_new(data.data(), gssize(data.size()), "application/octet-stream");
    gboolean stored = secret_password_store_binary_sync(
        schema(), SECRET_COLLECTION_DEFAULT, (service + " " + account).c_str(), value, nullptr, &error,
        "service", service.c_str(), "account", account.c_str(), nullptr);
    secret_value_unref(value);
    // failed() stands first so that an error is freed whatever `stored` says.
    return !failed(error) && stored;
}

bool LibsecretStore::remove(const std::string& service, const std::string& account) {
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "service", service.c_str(), "account",
                               account.c_str(), nullptr);
    // The call's own result is false when no item matched; only an error counts as failure here,
    // so removing an absent item succeeds.
    return !failed(error);
}
