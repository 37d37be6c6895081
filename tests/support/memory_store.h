// A keyring in memory for tests and benches; `reachable` says whether it
// pretends to be there.
#pragma once

#include "platform/secret/secret_store.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vd::secret {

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
