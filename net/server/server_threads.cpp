/*
 * Gives each server thread its server number and counts the server threads now running. The count
 * rises through countServerThreadStarting; a ServerThreadScope sets the thread-local number, and
 * when the scope ends it clears the number and lowers the count again.
 */
#include "net/server/server_internals.h"

#include <atomic>

namespace vd::net::detail {
namespace {

std::atomic<int> runningThreads{0};
thread_local int threadServer = 0;

}  // namespace

// Copies the record's sockets, port, callbacks and connection table under serverLock, so a worker
// can use them without holding that lock. An id outside 1..100, or a table not made yet, gives a
// default ServerRun.
ServerRun readServerRun(int serverId) {
    ServerRun run;
    if (serverId <= 0 || serverId > kServerSlots || !serverTable) return run;
    ServerRecord& r = serverTable[serverId];
    SectionHold hold(r.serverLock);
    run.serverId = serverId;
    run.record = &r;
    run.connections = r.currentConnections();
    run.listenSocket = r.listenSocket;
    run.completionPort = r.completionPort;
    run.onAccept = r.onAccept;
    run.onClose = r.onClose;
    run.onReceive = r.onReceive;
    run.onTimeout = r.onTimeout;
    run.callbackParam = r.callbackParam;
    run.slotCount = r.slotCount;
    return run;
}

int serverOfThisThread() { return threadServer; }

int runningServerThreadCount() { return runningThreads.load(); }

void countServerThreadStarting() { runningThreads.fetch_add(1); }

void uncountServerThread() { runningThreads.fetch_sub(1); }

ServerThreadScope::ServerThreadScope(int serverId) { threadServer = serverId; }

ServerThreadScope::~ServerThreadScope() {
    threadServer = 0;
    uncountServerThread();
}

}  // namespace vd::net::detail
