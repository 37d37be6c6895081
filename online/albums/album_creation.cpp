/*
 * Checks and sends a new own album, and records the server's confirmation. createAlbum stops with
 * a message when three own albums exist, when the name or cover path is empty, or when a text
 * falls outside its GBK byte range. It also stops with a message when the name holds a banned
 * word, or when a picture cannot be read or is too large. A text that wireText cannot convert
 * stops it silently. The request is the four texts, then avatar bytes, avatar extension, cover
 * bytes and cover extension. The pickers only put a path in their box; the files are read again
 * when the album is created.
 */
#include "online/albums/album_creation.h"

#include "common/gbk.h"
#include "common/local_file.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/text.h"
#include "online/account/account.h"
#include "online/albums/banned_words.h"
#include "online/session/server_session.h"
#include "platform/ui/desktop.h"
#include "player/module.h"
#include "player/shared_state.h"
#include "player/shell/player_windows.h"

#include <optional>

namespace vd::online {
namespace {

constexpr int kMaxOwnAlbums = 3;
// Both bounds are inclusive GBK byte counts, in which a Chinese character takes two bytes.
constexpr std::size_t kNameMinBytes = 11, kNameMaxBytes = 29;
constexpr std::size_t kIntroMinBytes = 11, kIntroMaxBytes = 79;
constexpr int kChoosePage = 3;
constexpr const char* kPictureFilter = "支持文件(jpg;gif)|*.jpg;*.gif|";

void tell(const std::string& text) { ui::skinnedMessageBox(text, 0, "温馨提示："); }

bool hasGbkLength(const std::string& text, std::size_t minimum, std::size_t maximum) {
    // Text with no GBK byte length fails whatever the bounds.
    std::optional<std::size_t> bytes = gbk::byteLength(text);
    return bytes && *bytes >= minimum && *bytes <= maximum;
}

// The size of a file that can be read; nothing for one that cannot.
std::optional<std::uint64_t> readableSize(const std::string& path) {
    OpenedLocalFile file = openLocalFile(path);
    if (!file.opened()) return std::nullopt;
    return file.size;
}

// A file's bytes when it can be read and is below the limit.
std::optional<std::string> readBelow(const std::string& path, std::uint64_t limit) {
    // No size is below zero, and limit - 1 would wrap.
    if (limit == 0) return std::nullopt;
    LocalFile file = readLocalFile(path, limit - 1);
    if (!file.read()) return std::nullopt;
    return std::move(file.bytes);
}

// The extension the server files a picture under: from the file's name, not its folders.
std::string pictureExtension(const std::string& path) { return getTextAfterLast(paths::fileName(path), "."); }

}  // namespace

AlbumCreation::AlbumCreation(PlayerCore& player, ServerSession& session, Account& account)
    : player_(player), session_(session), account_(account) {}

void AlbumCreation::bind() {
    InfoCenterWindow& info = player_.windows().infoCenterWindow;
    info.按钮创建专辑.onClick = [this] { createAlbum(); };
    info.按钮打开封面.onClick = [this] { pickCoverFile(); };
    info.超级按钮头像.onClick = [this] { pickAvatarFile(); };
}

void AlbumCreation::addReplyHandlers() {
    session_.dispatch().onText("创建好", [this](const TextReply& r) { applyAlbumCreated(r.field(2)); });
}

void AlbumCreation::createAlbum() {
    InfoCenterWindow& info = player_.windows().infoCenterWindow;
    // This limit is checked first, so a full account hears of nothing else.
    if (account_.ownAlbumCount() >= kMaxOwnAlbums)
        return tell("现在专辑数为 3，如需创建更多专辑，请发布更多原创歌曲！谢谢");
    std::string avatarPath = info.编辑框专辑头像.text();
    std::string name = info.编辑框专辑名称.text();
    std::string coverPath = info.编辑框封面地址.text();
    std::string introduction = info.编辑框专辑介绍.text();
    if (name.empty() || coverPath.empty()) return tell("请完整输入信息");
    if (!hasGbkLength(name, kNameMinBytes, kNameMaxBytes)) return tell("专辑名称字数限定为 5~15 个字！");
    if (containsBannedWord(name)) return tell("请不要发不文明言论");
    if (!hasGbkLength(introduction, kIntroMinBytes, kIntroMaxBytes)) return tell("专辑介绍字数限定为 5~40 个字！");
    // Sizes are checked before anything is read.
    std::optional<std::uint64_t> coverSize = readableSize(coverPath);
    if (!coverSize) return tell("封面图片无法读取，请重新选择！");
    // The limits are exclusive: a cover of exactly 102400 bytes is refused.
    if (*coverSize >= kCoverLimit) return tell("封面大小请限制在 100KB 以内！");
    // No avatar counts as size 0; an avatar path that cannot be opened gives no size, and both
    // pass this check.
    std::optional<std::uint64_t> avatarSize =
        avatarPath.empty() ? std::optional<std::uint64_t>(0) : readableSize(avatarPath);
    if (avatarSize && *avatarSize >= kAvatarLimit) return tell("头像大小请限制在 30KB 以内！");
    std::optional<std::string> cover = readBelow(coverPath, kCoverLimit);
    if (!cover) return tell("封面图片无法读取，请重新选择！");
    // An avatar that cannot be read goes as no picture, as an empty path does.
    std::string avatar = avatarPath.empty() ? std::string() : readBelow(avatarPath, kAvatarLimit).value_or("");

    info.图片框封面.setPicture(ui::Picture::fromBytes(*cover));
    std::vector<std::string> elements;
    // The texts go in this order: request name, current account, album name, introduction.
    for (const std::string& text :
         {std::string("建专辑"), player_.state().currentUser.get().account, name, introduction}) {
        std::optional<std::string> bytes = wireText(text);
        if (!bytes) return;
        elements.push_back(std::move(*bytes));
    }
    std::optional<std::string> avatarExtension = wireText(pictureExtension(avatarPath));
    std::optional<std::string> coverExtension = wireText(pictureExtension(coverPath));
    if (!avatarExtension || !coverExtension) return;
    elements.insert(elements.end(), {avatar, *avatarExtension, *cover, *coverExtension});
    session_.sendElements(elements);
}

void AlbumCreation::applyAlbumCreated(const std::string& albumId) {
    InfoCenterWindow& info = player_.windows().infoCenterWindow;
    // The new item carries the id as its data and takes the name still in the name box.
    long long id = parseInteger(albumId);
    info.组合框专辑.addItem(info.编辑框专辑名称.text(), id);
    // The new item is last, so size - 1 selects it, for example index 2 after two older albums.
    info.组合框专辑.setSelection(static_cast<int>(info.组合框专辑.items().size()) - 1);
    // The cover is read again from the path box; a file that cannot be read gives a picture made
    // from no bytes.
    info.图片框封面.setPicture(ui::Picture::fromBytes(readBelow(info.编辑框封面地址.text(), kCoverLimit).value_or("")));
    info.高级选择夹1.setCurrent(kChoosePage);
    ui::skinnedMessageBox("创建专辑成功，请选择后，为专辑添加原创DJ音乐", 0, "温馨提示：");
}

namespace {

// The picture's path goes into the edit box; a size other than the one
// recommended is only advised against.
void pickPicture(ui::EditBox& edit, int width, int height, const std::string& hint) {
    // Cancelling leaves the box as it was; of several chosen files, only the first counts.
    std::vector<std::string> chosen = ui::openFilesDialog("打开", kPictureFilter);
    if (chosen.empty()) return;
    const std::string& path = chosen.front();
    // The picture is read only to be measured; a file that cannot be read below this limit is
    // measured from no bytes.
    auto limit = static_cast<std::uint64_t>(settings::integer("http.picture_max_bytes"));
    ui::Picture picture = ui::Picture::fromBytes(readBelow(path, limit).value_or(""));
    if (picture.width() != width || picture.height() != height) ui::skinnedMessageBox(hint, 0, "温馨提示：");
    // The path is kept even when the size was advised against.
    edit.setText(path);
}

}  // namespace

void AlbumCreation::pickCoverFile() {
    pickPicture(player_.windows().infoCenterWindow.编辑框封面地址, 556, 430,
                "建议封面图片宽高为 556×430 像素，否则将会变形！");
}

void AlbumCreation::pickAvatarFile() {
    pickPicture(player_.windows().infoCenterWindow.编辑框专辑头像, 120, 120,
                "建议头像图片宽高为 120×120 像素，否则将会变形！");
}

}  // namespace vd::online
