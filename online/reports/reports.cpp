/*
 * Sends the heartbeat text on each tick of the main window's heartbeat timer and shows the notice
 * the server pushes in a "公告" reply. At the orderly end, reportOnlineTime reads the server clock
 * from the web port, computes the session's total online hours with onlineTotal and sends them.
 * Heartbeat sends run under heartbeatLock_, the lock closeHeartbeatLock closes.
 */
#include "online/reports/reports.h"

#include "common/gbk.h"
#include "common/settings.h"
#include "common/text.h"
#include "online/session/server_session.h"
#include "platform/http/http_get.h"
#include "player/module.h"
#include "player/shared_state.h"
#include "player/shell/player_windows.h"

#include <cmath>

namespace vd::online {

void Reports::bind() {
    player_.windows().mainWindow.时钟心跳.onTick = [this] { sendHeartbeat(); };
}

void Reports::addReplyHandlers() {
    session_.dispatch().onText("公告", [this](const TextReply& r) {
        // Only a reply of exactly three fields is shown: field 2 is the title and field 3 the
        // content.
        if (r.count() == 3) showServerNotice(r.field(2), r.field(3));
    });
}

void Reports::sendHeartbeat() { sendHeartbeatFrame("心跳"); }

int Reports::sendHeartbeatFrame(const std::string& word) {
    // The send runs while this hold on the heartbeat lock lasts, and its result is returned as is.
    net::SectionHold hold(heartbeatLock_);
    return session_.sendText(word);
}

void Reports::showServerNotice(const std::string& title, const std::string& content) {
    NoticeWindow& notice = player_.windows().noticeWindow;
    notice.setAlpha(255);
    notice.show();
    notice.透明标签标题.setText(title);
    notice.透明标签内容.setText(content);
}

std::optional<std::string> onlineTotal(const std::string& loginHours, const std::optional<DateTime>& start,
                                       const std::optional<DateTime>& end) {
    if (!start || !end) return std::nullopt;
    long long seconds = secondsBetween(*start, *end);
    if (seconds < 0) return std::nullopt;
    double login = parseNumber(loginHours);
    // A non-finite login figure counts as zero hours rather than making the total non-finite.
    if (!std::isfinite(login)) login = 0;
    // For example, 5400 seconds with loginHours "2.25" gives 1.5 + 2.25 = 3.75.
    return roundedText(seconds / 3600.0 + login, 4);
}

void Reports::reportOnlineTime() {
    std::string url = "http://" + settings::text("server.host") + ":" + settings::text("server.web_port") + "/";
    std::string page = http::get(url);
    // An empty page leaves the end reading missing, so onlineTotal gives nothing and no report is
    // sent.
    std::optional<DateTime> now = page.empty() ? std::nullopt : parseDateTime(gbk::toUtf8Lossy(page));
    UserRecord user = player_.state().currentUser.get();
    std::optional<std::string> total = onlineTotal(user.onlineHours, player_.state().startServerTime.get(), now);
    if (total) session_.sendFields({"时长", user.userId, *total});
}

}  // namespace vd::online
