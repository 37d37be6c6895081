// The module's side: the Secret Service over D-Bus through libsecret.
#include "platform/secret/secret_module.h"

#include <libsecret/secret.h>

namespace vd::secret {
namespace {

// Each password is keyed by a single string attribute, "account"; the entry with a null name ends
// the attribute list.
const SecretSchema* schema() {
    static const SecretSchema s = {
        "org.vedodor.Login",
        SECRET_SCHEMA_NONE,
        {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    };
    return &s;
}

bool reachable() {
    GError* error = nullptr;
    // SECRET_SERVICE_NONE only connects, opening no session and loading no collections; both the
    // error and the service are released before returning.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    bool ok = service != nullptr && error == nullptr;
    if (error) g_error_free(error);
    if (service) g_object_unref(service);
    return ok;
}

std::optional<std::string> password(const std::string& account) {
    GError* error = nullptr;
    // An error is freed and counts as no password; the found string is copied, then released with
    // secret_password_free.
    gchar* found = secret_password_lookup_sync(schema(), nullptr, &error, "account", account.c_str(), nullptr);
    if (error) g_error_free(error);
    if (!found) return std::nullopt;
    std::string password = found;
    secret_password_free(found);
    return password;
}

bool save(const std::string& account, const std::string& label, const std::string& password) {
    GError* error = nullptr;
    // Kept in the default collection; success needs both a true result and no error.
    gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(),
                                             nullptr, &error, "account", account.c_str(), nullptr);
    if (error) g_error_free(error);
    return ok && !error;
}

void forget(const std::string& account) {
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "account", account.c_str(), nullptr);
    if (error) g_error_free(error);
}

// The size lets the loading side compare the layout with its own.
const SecretModule kModule{kSecretModuleVersion, sizeof(SecretModule), &reachable, &password, &save, &forget};

}  // namespace
}  // namespace vd::secret

// Exported with default visibility so the loader can find it by name.
extern "C" __attribute__((visibility("default"))) const vd::secret::SecretModule* vedodor_secret_module() {
    return &vd::secret::kModule;
}
