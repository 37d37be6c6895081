// "启动成功", "下一页", "输入" and "搜索".
#include "common/gbk.h"
#include "devserver/protocol/account_rules.h"
#include "devserver/protocol/reply_lines.h"
#include "devserver/protocol/requests.h"
#include "devserver/store/catalogue.h"

namespace vd::devserver::requests {
namespace {

// At most this many titles follow the word in a suggestion reply; searches are capped at
// kSearchResults songs.
constexpr int kSuggestions = 8;
constexpr int kSearchResults = 50;
// Longest search or suggestion text taken, in GBK bytes.
constexpr std::size_t kMaxSearchBytes = 64;
// Pages above this are ignored, which also keeps the page within int before the cast in nextPage.
constexpr long long kMaxPage = 100000;

// A catalogue page has no word: every element is a song line.
void sendPage(const ServerContext& c, int list, int page, Replies& out) {
    std::vector<std::string> lines;
    // Asks the store for one page of kPageSize rows; when it gives no rows nothing is sent, so the
    // client gets no reply for that page.
    for (const SongRow& song : catalogue::page(c.store, list, page, kPageSize))
        lines.push_back(catalogueSongLine(song, c.web));
    if (!lines.empty()) out.fields(lines);  // an array is never sent empty
}

std::optional<std::string> searchText(const std::string& gbk) {
    std::optional<std::string> text = textOf(gbk);
    // The byte bound applies to the GBK form, so 64 bytes allow, for example, 32 two-byte
    // characters.
    if (!text || !isAcceptableText(*text) || gbk.size() > kMaxSearchBytes) return std::nullopt;
    return text;
}

}  // namespace

void startUp(const ServerContext& c, Session& s, Replies& out) {
    out.text("初始化");
    for (int list = 1; list <= catalogue::kListCount; ++list) sendPage(c, list, 1, out);
    std::vector<std::string> pages{"总页数"};
    for (int list = 1; list <= 5; ++list)
        pages.push_back(std::to_string((catalogue::songCount(c.store, list) + kPageSize - 1) / kPageSize));
    out.fields(pages);
}

void nextPage(const ServerContext& c, Session& s, Arguments a, Replies& out) {
    std::optional<long long> list = numberOf(a[0]);
    std::optional<long long> page = numberOf(a[1]);
    if (!list || !page || *list < 1 || *list > catalogue::kListCount || *page < 1 || *page > kMaxPage) return;
    sendPage(c, static_cast<int>(*list), static_cast<int>(*page), out);
}

void suggest(const ServerContext& c, Session& s, Arguments a, Replies& out) {
    std::optional<std::string> text = searchText(a[0]);
    if (!text) return;
    std::vector<std::string> reply{"输入"};
    for (std::string& title : catalogue::suggestions(c.store, *text, kSuggestions)) reply.push_back(std::move(title));
    out.fields(reply);
}

void search(const ServerContext& c, Session& s, Arguments a, Replies& out) {
    std::optional<std::string> text = searchText(a[0]);
    if (!text) {
        // Unlike suggest, a bad search text gets an answer, as a plain text.
        out.text("结果|请输入正确的搜索内容");
        return;
    }
    std::vector<std::string> reply{"搜索"};
    for (const SongRow& song : catalogue::search(c.store, *text, kSearchResults))
        reply.push_back(catalogueSongLine(song, c.web));
    // Only the word is in the reply when nothing matched; the client is then told so in a text
    // naming what it searched for.
    if (reply.size() == 1) {
        out.text("结果|没有找到与“" + *text + "”有关的歌曲");
        return;
    }
    out.fields(reply);
}

}  // namespace vd::devserver::requests
