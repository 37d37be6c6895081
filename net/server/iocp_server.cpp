/*
 * Implements IocpServer's per-connection accessors and counters over the shared serverTable.
 * record maps the atomic server id to its ServerRecord. slot goes on from there to a connection
 * record through the record's current connection table, and hands the caller a shared_ptr to that
 * table. Each accessor then reads or writes under the connection's connectionLock, or the server's
 * serverLock for counts. An id or connection that does not resolve gives 0, false or an empty
 * value.
 */
#include "net/server/iocp_server.h"

#include "common/hooks.h"

#include <algorithm>
#include <climits>

namespace vd::net {
namespace {

// Narrows long long to int by saturation; for example, 3 000 000 000 queued bytes read as INT_MAX
// instead of wrapping.
int clampToInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

}  // namespace

ServerRecord* IocpServer::record() const {
    int id = serverId_.load();
    // Ids run from 1 to kServerSlots and index serverTable directly, so this path never reads
    // entry 0.
    if (id <= 0 || id > kServerSlots || !serverTable) return nullptr;
    return &serverTable[id];
}

ServerConnectionRecord* IocpServer::slot(int connection, std::shared_ptr<ServerConnections>& table) const {
    ServerRecord* r = record();
    if (!r || connection <= 0) return nullptr;
    table = r->currentConnections();
    return table ? table->at(connection) : nullptr;
}

DateTime IocpServer::lastActivity(int connection) {
    std::shared_ptr<ServerConnections> table;
    ServerConnectionRecord* s = slot(connection, table);
    if (!s) return {};
    SectionHold hold(s->connectionLock);
    return s->lastActivity;
}

int IocpServer::secondsLeft(int connection) {
    std::shared_ptr<ServerConnections> table;
    ServerConnectionRecord* s = slot(connection, table);
    if (!s) return 0;
    SectionHold hold(s->connectionLock);
    // The difference is taken in long long and then saturated, so it cannot overflow int; it goes
    // below 0 once the idle time has run out.
    return clampToInt(static_cast<long long>(s->idleTimeout) - secondsBetween(s->lastActivity, hooks::localNow()));
}

// pendingBytes and queuedBytes report the same number.
int IocpServer::pendingBytes(int connection) { return queuedBytes(connection); }

int IocpServer::queuedBytes(int connection) {
    std::shared_ptr<ServerConnections> table;
    ServerConnectionRecord* s = slot(connection, table);
    if (!s) return 0;
    SectionHold hold(s->connectionLock);
    return clampToInt(s->queuedBytes);
}

void IocpServer::clientAddress(int connection, std::string* address, int* port, platform::SocketId* socket) {
    std::shared_ptr<ServerConnections> table;
    ServerConnectionRecord* s = slot(connection, table);
    if (!s) return;
    SectionHold hold(s->connectionLock);
    if (address) *address = s->remoteAddress;
    if (port) *port = s->remotePort;
    // A slot with no ioContext reports socket 0, the id that names no socket.
    if (socket) *socket = s->ioContext ? s->ioContext->socket : 0;
}

bool IocpServer::setConnectionValue(int connection, int value) {
    std::shared_ptr<ServerConnections> table;
    ServerConnectionRecord* s = slot(connection, table);
    if (!s) return false;
    SectionHold hold(s->connectionLock);
    s->userValue = value;
    return true;
}

int IocpServer::connectionValue(int connection) {
    std::shared_ptr<ServerConnections> table;
    ServerConnectionRecord* s = slot(connection, table);
    if (!s) return 0;
    SectionHold hold(s->connectionLock);
    return s->userValue;
}

bool IocpServer::isConnected(int connection) {
    std::shared_ptr<ServerConnections> table;
    ServerConnectionRecord* s = slot(connection, table);
    if (!s) return false;
    SectionHold hold(s->connectionLock);
    return s->connected != 0;
}

int IocpServer::freeSlotCount() {
    ServerRecord* r = record();
    if (!r) return 0;
    SectionHold hold(r->serverLock);
    // The count is read under serverLock, so the value comes from one whole update of the record.
    return r->waitingSlots;
}

int IocpServer::onlineCount() {
    ServerRecord* r = record();
    if (!r) return 0;
    SectionHold hold(r->serverLock);
    return r->connectedSlots;
}

}  // namespace vd::net
