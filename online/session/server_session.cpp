#include "online/session/server_session.h"

#include "common/gbk.h"
#include "common/hooks.h"
#include "common/settings.h"
#include "online/session/server_link.h"
#include "platform/ui/desktop.h"

namespace vd::online {

namespace {
constexpr int kSessionValue = 112;
}

std::optional<std::string> wireText(std::string_view text) { return gbk::fromUtf8(text); }

void ServerSession::connectToServer() {
    int port = static_cast<int>(settings::integer("server.port"));
    if (link_.connect(settings::text("server.host"), port, dispatch_)) {
        sendText("启动成功");
        sendText("全专属");
        link_.setSessionValue(kSessionValue);
        return;
    }
    ui::skinnedMessageBox("无法连接服务器，请检查网络是否正常", 0, "温馨提示");
    hooks::endProgram(0);
}

int ServerSession::sendText(std::string_view word) {
    std::optional<std::string> bytes = wireText(word);
    return bytes ? link_.sendText(*bytes) : 0;
}

int ServerSession::sendFields(const std::vector<std::string>& texts) {
    std::vector<std::string> elements;
    elements.reserve(texts.size());
    for (const std::string& t : texts) {
        std::optional<std::string> bytes = wireText(t);
        if (!bytes) return 0;
        elements.push_back(std::move(*bytes));
    }
    return link_.sendFields(elements);
}

int ServerSession::sendElements(const std::vector<std::string>& elements) { return link_.sendFields(elements); }

int ServerSession::queuedBytes() { return link_.queuedBytes(); }

void ServerSession::disconnect() { link_.disconnect(); }

}  // namespace vd::online
