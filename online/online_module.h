// The online service client as one module of the player: the session with the
// server and its reply dispatch, the account, the reports. It binds its own
// controls and timers, connects when the start-up reaches it, and reports the
// online time and disconnects at the orderly end.
#pragma once

#include "player/module.h"

#include <memory>

namespace vd::online {

class Account;
class Reports;
class ServerLink;
class ServerSession;

class OnlineModule final : public PlayerModule {
public:
    // The link to the server; it must outlive the module.
    explicit OnlineModule(ServerLink& link);
    ~OnlineModule() override;

    void bind(Player& player, ModuleCalls& calls) override;
    void started() override;
    void shutDown() override;

    ServerSession& session() { return *session_; }
    Account& account() { return *account_; }
    Reports& reports() { return *reports_; }

private:
    void addDispatchedInPlace();

    Player* player_ = nullptr;
    std::unique_ptr<ServerSession> session_;
    std::unique_ptr<Account> account_;
    std::unique_ptr<Reports> reports_;
};

}  // namespace vd::online
