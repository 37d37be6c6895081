// "文件传输": "开始" opens a file for the account, "数据" adds to it, "完成"
// lists it under the album. Nothing is answered.
#include "devserver/protocol/account_rules.h"
#include "devserver/protocol/file_names.h"
#include "devserver/protocol/line_text.h"
#include "devserver/protocol/password_check.h"
#include "devserver/protocol/requests.h"
#include "devserver/store/albums.h"
#include "net/channel/message_frame.h"

namespace vd::devserver::requests {
namespace {

// Every uploaded song is stored with this price.
constexpr long long kUploadedSongPrice = 2;
// These limits apply to the raw bytes of the elements, not to the decoded text.
constexpr std::size_t kMaxTitleBytes = 100;
constexpr std::size_t kMaxDurationBytes = 16;

// Elements after the word.
enum Element { Phase, Account, PasswordOrCategory, Duration, BaseName, ServerName, Size, Chunk, AlbumId };

// The first phase checks every field and the password, then opens a receiver under the store's
// upload folder in a subfolder named by the account id. The receiver is kept on the session only
// if it opened and any chunk sent with this phase was written.
void begin(const ServerContext& c, Session& s, Arguments a, std::uint32_t size) {
    // Resetting first destroys any earlier receiver, whose destructor deletes its temporary file,
    // so even a refused begin leaves no upload open.
    s.upload.reset();  // a file left unfinished is given up
    std::optional<std::string> account = textOf(a[Account]);
    std::optional<std::string> password = textOf(a[PasswordOrCategory]);
    std::optional<std::string> duration = textOf(a[Duration]);
    std::optional<std::string> title = textOf(a[BaseName]);
    std::optional<std::string> serverName = textOf(a[ServerName]);
    // The extension comes from the server name, and a name that audioExtension rejects stops the
    // upload.
    std::optional<std::string> extension = serverName ? audioExtension(*serverName) : std::nullopt;
    // Any bad field or size ends the phase silently; neither this phase nor the later ones send a
    // reply.
    if (!account || !password || !duration || !title || !extension || !isValidAccountName(*account) ||
        !isValidPassword(*password) || title->empty() || !isLineText(*title) || !isLineText(*duration) ||
        a[BaseName].size() > kMaxTitleBytes || a[Duration].size() > kMaxDurationBytes || size == 0 ||
        size > c.maxUploadBytes)
        return;
    // A refusal is logged without the account name or password.
    std::optional<AccountRow> row = checkPassword(c, s, account, password);
    if (!row) {
        c.note("upload refused");
        return;
    }
    // The header keeps the account id that was checked here, so the later phases carry no
    // password.
    UploadHeader header{row->id, *account, *duration, *title, *serverName, *extension, size};
    auto receiver = std::make_unique<UploadReceiver>(header, c.store.uploadsDir() / std::to_string(row->id));
    // An empty chunk element is accepted, because all the data may come in later phases.
    if (receiver->ok() && (a[Chunk].empty() || receiver->append(a[Chunk]))) s.upload = std::move(receiver);
}

// The receiver is taken off the session first. Whatever happens next, the connection has no upload
// open, and the local unique_ptr deletes an unplaced file on return.
void finish(const ServerContext& c, Session& s, Arguments a) {
    std::unique_ptr<UploadReceiver> upload = std::move(s.upload);
    std::optional<long long> albumId = numberOf(a[AlbumId]);
    // A file still short of its announced size, or a missing album number, ends the upload and
    // removes its file.
    if (!upload->complete() || !albumId) return;
    std::optional<AlbumRow> album = albums::find(c.store, *albumId);
    const UploadHeader& h = upload->header();
    // Songs are uploaded only into an album that the uploader owns.
    if (!album || album->ownerId != h.accountId) return;
    const std::string folder = "uploads/" + std::to_string(h.accountId) + "/";
    // addSong calls this inside its transaction with the new song id. For id 57 and ".mp3" it
    // renames the file to uploads/<account id>/57.mp3 and returns that relative name for the row.
    auto place = [&](long long songId) -> std::optional<std::string> {
        const std::string name = std::to_string(songId) + h.extension;
        if (!upload->moveTo(c.store.fileOf(folder + name))) return std::nullopt;
        return folder + name;
    };
    // List 0 keeps uploaded songs out of the catalogue, since page and search select only lists
    // above 0.
    albums::NewSong song{*albumId, h.accountId, 0, h.title, h.duration, h.extension, kUploadedSongPrice};
    if (std::optional<long long> id = albums::addSong(c.store, song, place))
        c.note("song " + std::to_string(*id) + " uploaded into album " + std::to_string(*albumId));
}

}  // namespace

void upload(const ServerContext& c, Session& s, Arguments a, Replies& out) {
    std::optional<std::string> phase = textOf(a[Phase]);
    // Every phase carries the size as exactly 4 bytes, read with net::readU32; a phase without it
    // is ignored.
    if (!phase || a[Size].size() != 4) return;
    const std::uint32_t size = net::readU32(a[Size].data());
    if (*phase == "开始") {
        begin(c, s, a, size);
        return;
    }
    // The later phases belong to the file this connection opened.
    std::optional<std::string> account = textOf(a[Account]);
    std::optional<std::string> serverName = textOf(a[ServerName]);
    // Later phases must repeat the account, server name and size that begin recorded; a mismatch,
    // or no open upload, is ignored.
    if (!s.upload || !account || !serverName || !s.upload->belongsTo(*account, *serverName, size)) return;
    if (*phase == "数据") {
        // A chunk that fails to write, or that would overrun the size, drops the upload and
        // deletes its file.
        if (!s.upload->append(a[Chunk])) s.upload.reset();
    } else if (*phase == "完成") {
        finish(c, s, a);
    }
}

}  // namespace vd::devserver::requests
