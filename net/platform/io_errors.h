// Error numbers of the completion port layer. They keep the values the rest of
// the module tests for, so callers compare against these names only.
#pragma once

namespace vd::net::platform::io_error {

constexpr int kSuccess = 0;
constexpr int kInvalidHandle = 6;  // no such socket or port (closed, stale or 0)
constexpr int kNotEnoughMemory = 8;
constexpr int kGeneralFailure = 31;  // anything without a closer match
constexpr int kNetnameDeleted = 64;  // the connection was reset or lost
constexpr int kInvalidParameter = 87;
constexpr int kSemaphoreTimeout = 121;  // the connection timed out
constexpr int kAbandonedWait = 735;     // the port was closed while a thread waited on it
constexpr int kOperationAborted = 995;  // a local close ended the operation
constexpr int kIoPending = 997;         // posted; the completion comes through the port
constexpr int kConnectionRefused = 1225;
constexpr int kConnectionAborted = 1236;

// The errno of a failed socket call as one of the numbers above.
int fromErrno(int errnoValue);

// Errors after which a connection is gone, handled alike by the server's workers.
constexpr bool treatedAsConnectionLost(int error) {
    return error == kNetnameDeleted || error == kInvalidHandle || error == kConnectionAborted ||
           error == kAbandonedWait || error == kSemaphoreTimeout;
}

}  // namespace vd::net::platform::io_error
