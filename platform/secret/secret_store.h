// Where a remembered password lives: the desktop's keyring, never a settings
// file. Tests install a store of their own.
#pragma once

#include <optional>
#include <string>

namespace vd::secret {

class Store {
public:
    virtual ~Store() = default;
    // False when there is no keyring to keep a password in.
    virtual bool reachable() = 0;
    // The password saved for the account; nothing when there is none or no keyring.
    virtual std::optional<std::string> password(const std::string& account) = 0;
    // False when it could not be kept.
    virtual bool save(const std::string& account, const std::string& password) = 0;
    virtual void forget(const std::string& account) = 0;
};

// The store in use: the system keyring unless another was installed.
Store& store();
// nullptr goes back to the system keyring. The store must outlive its use.
void setStore(Store* store);

}  // namespace vd::secret
