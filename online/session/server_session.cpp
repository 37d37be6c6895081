/*
 * Connects on a spawned thread and posts the outcome back to the UI loop. There, connectOutcome
 * either sends the start-up texts, sets the session value and lets start-up go on, or ends the
 * program. While connecting_ is set, sendText, sendFields, sendElements and queuedBytes return 0
 * without touching the link. dropped_ marks an orderly end, so a connect that finishes afterwards
 * is closed rather than used. Texts are converted to GBK first, and one with no GBK form is not
 * sent.
 */
#include "online/session/server_session.h"

#include "common/gbk.h"
#include "common/hooks.h"
#include "common/settings.h"
#include "online/session/server_link.h"
#include "platform/ui/desktop.h"
#include "platform/ui/loop.h"

namespace vd::online {

namespace {
// The session value set on the link once the connection is open.
constexpr int kSessionValue = 112;
}

std::optional<std::string> wireText(std::string_view text) { return gbk::fromUtf8(text); }

void ServerSession::connectToServer(std::function<void()> connected) {
    std::string host = settings::text("server.host");
    int port = static_cast<int>(settings::integer("server.port"));
    // Reset before the thread starts, so a disconnect called during the connect is what
    // connectOutcome sees.
    dropped_ = false;
    connecting_ = true;
    // An unanswered connect lasts up to net.connect_timeout_ms: the UI thread goes
    // on meanwhile, and the outcome comes back to it.
    hooks::spawn([this, host = std::move(host), port, connected = std::move(connected)] {
        bool open = link_.connect(host, port, dispatch_);
        ui::loop().post([this, open, connected] { connectOutcome(open, connected); });
    });
}

void ServerSession::connectOutcome(bool open, const std::function<void()>& connected) {
    // Cleared before the start-up texts are sent, because sendText refuses them while it is set.
    connecting_ = false;
    if (dropped_) {
        // The orderly end came first and is taking the program down.
        if (open) link_.disconnect();
        return;
    }
    if (!open) {
        ui::skinnedMessageBox("无法连接服务器，请检查网络是否正常", 0, "温馨提示");
        hooks::endProgram(0);
        return;
    }
    sendText("启动成功");
    sendText("全专属");
    link_.setSessionValue(kSessionValue);
    connected();
}

int ServerSession::sendText(std::string_view word) {
    if (connecting_) return 0;
    std::optional<std::string> bytes = wireText(word);
    return bytes ? link_.sendText(*bytes) : 0;
}

int ServerSession::sendFields(const std::vector<std::string>& texts) {
    if (connecting_) return 0;
    std::vector<std::string> elements;
    elements.reserve(texts.size());
    for (const std::string& t : texts) {
        std::optional<std::string> bytes = wireText(t);
        // One element with no GBK form stops the whole array and returns 0, so no partial frame
        // goes out.
        if (!bytes) return 0;
        elements.push_back(std::move(*bytes));
    }
    return link_.sendFields(elements);
}

int ServerSession::sendElements(const std::vector<std::string>& elements) {
    // The elements go out as given, with no GBK conversion.
    return connecting_ ? 0 : link_.sendFields(elements);
}

int ServerSession::queuedBytes() { return connecting_ ? 0 : link_.queuedBytes(); }

void ServerSession::disconnect() {
    dropped_ = true;
    // During a connect the link is left alone; connectOutcome closes it if it opens.
    if (!connecting_) link_.disconnect();
}

}  // namespace vd::online
