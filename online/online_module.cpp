#include "online/online_module.h"

#include "common/text.h"
#include "online/account/account.h"
#include "online/reports/reports.h"
#include "online/session/server_session.h"
#include "platform/ui/desktop.h"
#include "player/shell/player.h"

namespace vd::online {

OnlineModule::OnlineModule(ServerLink& link) : session_(std::make_unique<ServerSession>(link)) {}

OnlineModule::~OnlineModule() = default;

void OnlineModule::bind(Player& player, ModuleCalls&) {
    player_ = &player;
    session_->dispatch() = ReplyDispatch{};
    account_ = std::make_unique<Account>(player, *session_);
    reports_ = std::make_unique<Reports>(player, *session_);
    account_->bind();
    reports_->bind();
    // The order in which text replies are tested.
    session_->dispatch().onText("结果", [](const TextReply& r) { ui::skinnedMessageBox(r.field(2), 0, "搜索结果："); });
    account_->addReplyHandlers();
    reports_->addReplyHandlers();
    addDispatchedInPlace();
}

// Replies the dispatch answers itself.
void OnlineModule::addDispatchedInPlace() {
    ReplyDispatch& d = session_->dispatch();
    d.onWholeText("创建失败", [](const TextReply&) { ui::skinnedMessageBox("创建失败，专辑名称已被使用", 0, "温馨提示："); });
    // Only the counters the reply has are set.
    d.onFields("总页数", [this](const FieldsReply& r) {
        player_->catalogue.listPages.update([&](auto& pages) {
            for (std::size_t i = 1; i <= 5 && i + 1 <= r.count(); ++i)
                pages[i].lastPage = static_cast<int>(parseInteger(r.element(i + 1)));
        });
    });
}

void OnlineModule::started() {
    account_->loadSavedLogin();
    session_->connectToServer();
}

void OnlineModule::shutDown() {
    reports_->closeHeartbeatLock();
    if (player_->state.loggedIn.load() == 1) reports_->reportOnlineTime();
    session_->disconnect();
}

}  // namespace vd::online
