/*
 * Sends one local file through the session as a run of field-array messages: a start message, data
 * messages carrying the file's bytes, then a done message. wireOf turns every text into GBK once,
 * so each message only swaps the phase word and the chunk. Between pieces the session's queued
 * bytes choose the pace: above kSlowQueuedBytes a single byte is read and sent, followed by a
 * growing pause; above kAbortQueuedBytes the whole session is dropped. Any failure returns 0 and
 * no done message goes out.
 */
#include "online/upload/file_sender.h"

#include "common/hooks.h"
#include "common/local_file.h"
#include "net/channel/message_frame.h"
#include "online/session/server_session.h"

#include <optional>
#include <vector>

namespace vd::online {
namespace {

// Pause after each one-byte piece in slow mode, growing by kSlowDelayStepMs every time: 20, 30, 40
// ms. It is never reset during one upload.
constexpr int kSlowFirstDelayMs = 20;
constexpr int kSlowDelayStepMs = 10;
constexpr std::uint32_t kSlowLeadMs = 1;

// The parts of a message that are the same for every phase, already in GBK.
struct Wire {
    std::string word, start, data, done, account, password, category, duration, baseName, serverName, size, albumId;
};

// Returns nothing as soon as any of the seven user texts has no GBK form, so uploadFile fails
// before a single message is sent.
std::optional<Wire> wireOf(const UploadFile& f, std::uint64_t size) {
    Wire w;
    std::pair<std::string*, const std::string*> texts[] = {
        {&w.account, &f.account},   {&w.password, &f.password}, {&w.category, &f.category},
        {&w.duration, &f.duration}, {&w.baseName, &f.baseName}, {&w.serverName, &f.serverName},
        {&w.albumId, &f.albumId},
    };
    for (auto [to, from] : texts) {
        std::optional<std::string> bytes = wireText(*from);
        if (!bytes) return std::nullopt;
        *to = std::move(*bytes);
    }
    // The phase words are fixed texts, dereferenced without a check.
    w.word = *wireText("文件传输");
    w.start = *wireText("开始");
    w.data = *wireText("数据");
    w.done = *wireText("完成");
    // uploadFile has turned away sizes that do not fit in four bytes.
    net::appendU32(w.size, static_cast<std::uint32_t>(size));
    return w;
}

}  // namespace

int FileSender::uploadFile(const UploadFile& file, const std::function<void(const std::string&)>& progress) {
    OpenedLocalFile in = openLocalFile(file.path);
    if (!in.opened()) return 0;
    const std::uint64_t size = in.size;
    // The zero check also keeps the percentage below from dividing by zero.
    if (size == 0 || size > kMaxUploadSize) return 0;
    std::optional<Wire> w = wireOf(file, size);
    if (!w) return 0;
    enum class Phase { Start, Data, Done };
    // Ten elements in a fixed order: word, phase, account, password (category on done), duration,
    // base name, server name, size, chunk, then the album id on done or an empty element
    // otherwise. True when sendElements reported a send.
    auto send = [&](Phase phase, std::string chunk) {
        bool done = phase == Phase::Done;
        const std::string& word = phase == Phase::Start ? w->start : done ? w->done : w->data;
        return session_.sendElements({w->word, word, w->account, done ? w->category : w->password, w->duration,
                                      w->baseName, w->serverName, w->size, std::move(chunk),
                                      done ? w->albumId : std::string()}) != 0;
    };
    std::vector<char> buffer(kUploadChunk);
    // A read that fails or hits the end (got <= 0) gives an empty string, which the loop treats as
    // an incomplete file.
    auto read = [&](std::size_t wanted) {
        std::int64_t got = in.readUpTo(buffer.data(), wanted);
        return std::string(buffer.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
    };

    if (!send(Phase::Start, {})) return 0;
    std::uint64_t pos = 0;
    int delay = kSlowFirstDelayMs;
    for (;;) {
        // Reported before each piece, rounded down: for a 100000-byte file, after two full chunks
        // pos is 81920 and "81%" is shown. "100%" is never sent from here.
        progress(std::to_string(pos * 100 / size) + "%");
        // Checked again before every piece, so the pace switches between full chunks and single
        // bytes as the backlog rises and falls.
        bool slow = session_.queuedBytes() > kSlowQueuedBytes;
        if (slow) hooks::sleepMs(kSlowLeadMs);
        std::string chunk = read(slow ? 1 : kUploadChunk);
        // A file that shrank under us: nothing more comes, and the file is incomplete.
        if (chunk.empty()) return 0;
        pos += chunk.size();
        if (!send(Phase::Data, std::move(chunk))) return 0;
        if (slow) {
            hooks::sleepMs(static_cast<std::uint32_t>(delay));
            delay += kSlowDelayStepMs;
            // The backlog is measured after the pause; past the abort mark the session is closed
            // rather than just this upload.
            if (session_.queuedBytes() > kAbortQueuedBytes) {
                abortUpload();
                return 0;
            }
        }
        // The done message is the only path that can return 1.
        if (pos >= size) return send(Phase::Done, {}) ? 1 : 0;
    }
}

// Shared by every user of the session, not just this upload.
void FileSender::abortUpload() { session_.disconnect(); }

}  // namespace vd::online
