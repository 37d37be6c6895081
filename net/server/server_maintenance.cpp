#include "common/hooks.h"
#include "net/server/server_internals.h"

namespace vd::net::detail {
namespace {

bool overdue(const ServerConnectionRecord& record, const DateTime& now) {
    return secondsBetween(record.lastActivity, now) > record.idleTimeout;
}

struct PassCounts {
    int connected = 0;
    int waiting = 0;
    int rearms = 0;
};

void checkSlot(const ServerRun& run, int slot, int maxRearms, PassCounts& pass) {
    ServerConnectionRecord* record = run.connections->at(slot);
    if (!record) return;
    SectionHold hold(record->connectionLock);
    const DateTime now = hooks::localNow();
    if (record->connected) {
        ++pass.connected;
        if (!overdue(*record, now)) return;
        const std::uint32_t generation = record->generation;
        if (run.onTimeout) {
            const platform::SocketId socket = record->clientSocket;
            const int userValue = record->userValue;
            hold.leave();
            run.onTimeout(slot, socket, userValue, run.callbackParam);
            hold.enter();
            // The callback may have touched the connection or given it more time.
            if (!record->connected || record->generation != generation || !overdue(*record, hooks::localNow())) return;
        }
        hold.leave();
        closeServerConnection(run, slot, generation);
        return;
    }
    ++pass.waiting;
    // An accept left waiting this long is armed again on a fresh socket.
    const long long waited = secondsBetween(record->lastActivity, now);
    if (waited < static_cast<long long>(record->idleTimeout) + 10 || pass.rearms >= maxRearms) return;
    ++pass.rearms;
    ServerIoContext* context = record->ioContext;
    context->operation = kServerAccept;
    platform::closeSocket(context->socket);
    record->acceptPending = 0;
    hold.leave();
    rearmAccept(run, slot);
}

void maintain(int serverId, bool withTimeout) {
    ServerThreadScope scope(serverId);
    ServerRun run = readServerRun(serverId);
    if (!run.record || !run.connections) return;
    if (!withTimeout) run.onTimeout = nullptr;
    ServerRecord& r = *run.record;
    for (;;) {
        int maxRearms = 0;
        {
            SectionHold hold(r.serverLock);
            if (!r.inUse) return;
            // Read at every pass, so setMaxRearms takes effect on a running server.
            maxRearms = r.maxRearms;
        }
        PassCounts pass;
        for (int slot = 1; slot <= run.slotCount; ++slot) {
            {
                SectionHold hold(r.serverLock);
                if (!r.inUse) return;
            }
            checkSlot(run, slot, maxRearms, pass);
            hooks::sleepMs(1);
        }
        {
            SectionHold hold(r.serverLock);
            if (!r.inUse) return;
            r.connectedSlots = pass.connected;
            r.waitingSlots = pass.waiting;
        }
        // Counted once its figures can be read.
        maintenancePasses.pass();
        // Not under serverLock: the workers take it to re-arm a slot, and would all
        // stand still for the pause.
        hooks::sleepMs(100);
    }
}

}  // namespace

void runServerMaintenance(int serverId) { maintain(serverId, false); }

void runServerMaintenanceWithTimeout(int serverId) { maintain(serverId, true); }

}  // namespace vd::net::detail
