// Where a remembered password lives: the desktop's keyring, never a settings
// file. Tests install a store of their own.
#pragma once

#include <map>
#include <mutex>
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

// A store in memory, for tests; `reachable` says whether it pretends to be there.
class MemoryStore final : public Store {
public:
    explicit MemoryStore(bool reachable = true) : reachable_(reachable) {}
    bool reachable() override { return reachable_; }
    std::optional<std::string> password(const std::string& account) override;
    bool save(const std::string& account, const std::string& password) override;
    void forget(const std::string& account) override;

private:
    bool reachable_;
    std::mutex lock_;
    std::map<std::string, std::string> passwords_;
};

}  // namespace vd::secret
