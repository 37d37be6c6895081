// The system keyring through libsecret (the Secret Service over D-Bus).
#include "platform/secret/secret_store.h"

#include <libsecret/secret.h>

#include <atomic>

namespace vd::secret {
namespace {

const SecretSchema* schema() {
    static const SecretSchema s = {
        "org.vedodor.Login",
        SECRET_SCHEMA_NONE,
        {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    };
    return &s;
}

// Without a session bus there is no keyring; asking for one then would only fail.
bool sessionBusKnown() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address;
}

class KeyringStore final : public Store {
public:
    bool reachable() override {
        if (!sessionBusKnown()) return false;
        GError* error = nullptr;
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
        bool ok = service != nullptr && error == nullptr;
        if (error) g_error_free(error);
        if (service) g_object_unref(service);
        return ok;
    }

    std::optional<std::string> password(const std::string& account) override {
        if (!sessionBusKnown()) return std::nullopt;
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(schema(), nullptr, &error, "account", account.c_str(), nullptr);
        if (error) g_error_free(error);
        if (!found) return std::nullopt;
        std::string password = found;
        secret_password_free(found);
        return password;
    }

    bool save(const std::string& account, const std::string& password) override {
        if (!sessionBusKnown()) return false;
        GError* error = nullptr;
        std::string label = "岚川VEdodor: " + account;
        gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(),
                                                 nullptr, &error, "account", account.c_str(), nullptr);
        if (error) g_error_free(error);
        return ok && !error;
    }

    void forget(const std::string& account) override {
        if (!sessionBusKnown()) return;
        GError* error = nullptr;
        secret_password_clear_sync(schema(), nullptr, &error, "account", account.c_str(), nullptr);
        if (error) g_error_free(error);
    }
};

KeyringStore keyring;
std::atomic<Store*> current{&keyring};

}  // namespace

Store& store() { return *current.load(); }

void setStore(Store* s) { current.store(s ? s : &keyring); }

}  // namespace vd::secret
