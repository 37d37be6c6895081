// The system keyring through the secret module; without the module there is no
// keyring, as without a Secret Service.
#include "platform/secret/secret_module.h"
#include "platform/secret/secret_store.h"

#include "platform/process/module_loader.h"

#include <atomic>
#include <cstdlib>

namespace vd::secret {
namespace {

// Without a session bus there is no keyring; asking for one then would only fail.
// The module is loaded only where there is one.
const SecretModule* keyringModule() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address ? secretModule() : nullptr;
}

class KeyringStore final : public Store {
public:
    bool reachable() override {
        const SecretModule* module = keyringModule();
        return module && module->reachable();
    }

    std::optional<std::string> password(const std::string& account) override {
        const SecretModule* module = keyringModule();
        return module ? module->password(account) : std::nullopt;
    }

    bool save(const std::string& account, const std::string& password) override {
        const SecretModule* module = keyringModule();
        return module && module->save(account, "岚川VEdodor: " + account, password);
    }

    void forget(const std::string& account) override {
        if (const SecretModule* module = keyringModule()) module->forget(account);
    }
};

KeyringStore keyring;
std::atomic<Store*> current{&keyring};

}  // namespace

const SecretModule* secretModule() {
    static const SecretModule* const module =
        process::loadModuleBeside<SecretModule, kSecretModuleVersion>(kSecretModuleFile, kSecretModuleEntry);
    return module;
}

Store& store() { return *current.load(); }

void setStore(Store* s) { current.store(s ? s : &keyring); }

}  // namespace vd::secret
