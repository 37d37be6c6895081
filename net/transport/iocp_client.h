// The TCP client transport: one connection per object, with its own completion
// port and worker thread. The worker hands arrived bytes and the end of the
// connection to two handlers, which carry whatever object they serve. Sends are written from the caller's bytes as
// far as the socket takes them; only the rest is copied and queued, so a send
// never waits for the network. queuedBytes counts what is not yet confirmed.
#pragma once

#include "net/slot_link.h"
#include "net/transport/connection_table.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vd::net {

// Receive buffer of a new connection.
constexpr int kInitialReceiveSize = 4096;
// Above this many unconfirmed bytes a send first pauses 1 ms, once.
constexpr long long kSendBrakeBytes = 5'000'000;

class IocpClient {
public:
    // A copy is another handle on the same connection; like the original, it
    // reaches nothing once the slot has been taken for another connection.
    IocpClient() = default;

    // Frees the slot without touching its socket, port or worker.
    int release();
    // Closes the socket and frees the slot at once; no onClose follows. 0 without a connection.
    int close();
    // Connects to host:port; the connection index 1..500, or 0. session reaches
    // the worker before the first receive, so no early bytes go to a wrong session.
    int connect(std::string_view host, int port, ConnectionCallback onClose, ReceiveCallback onReceive, int param = 0,
                int session = 0);
    int queuedBytes();
    // 1 when posted. queued gets the unconfirmed count from before this send.
    // What the socket takes at once goes out from the caller's bytes and is
    // confirmed at once; only the rest is copied, and confirmed by the worker.
    int send(std::string_view bytes, int& queued);
    // Sends the bytes of up to four parts as pieces of pieceSize bytes, each a send of its own
    // for the rules above. While nothing is unconfirmed the pieces go out together
    // in one write; from the piece where the socket stops, only that piece is
    // taken on. handed gets the bytes taken on (all, or up to the end of that
    // piece): the caller sends the rest. 0 when refused; handed then counts bytes
    // that had already gone out.
    int sendPieces(std::span<const std::string_view> parts, std::size_t pieceSize, int& queued, std::size_t& handed);
    // A copy of the bytes of the last completed receive (onReceive is handed them in place).
    std::string received();
    int connectionIndex();
    int setSession(int session);
    int session();
    // Takes effect at the next posted receive. Sizes of 0 or less are refused.
    int setReceiveBufferSize(int size);
    // True while the connection is up; false once it ended or the slot serves another.
    bool isConnected();

private:
    // The record of the link, or null. The caller checks the generation under its lock.
    static ConnectionRecord* recordOf(const SlotRef& link);
    // use(record) under the record's lock while this handle's connection still
    // holds the slot; otherwise what use returns made empty (0, "").
    template <typename Use>
    auto withCurrentRecord(Use use);

    SlotLink link_;
};

// Worker threads still running; lets tests and shutdown wait for them to end.
int runningConnectionWorkers();

}  // namespace vd::net
