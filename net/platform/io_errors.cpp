/*
 * Maps the errno of a failed socket call onto the module's error numbers. Resets, broken pipes and
 * unreachable or downed networks and hosts all become kNetnameDeleted, and any unlisted value
 * becomes kGeneralFailure.
 */
#include "net/platform/io_errors.h"

#include <cerrno>

namespace vd::net::platform::io_error {

int fromErrno(int errnoValue) {
    switch (errnoValue) {
    case 0: return kSuccess;
    case EBADF:
    case ENOTSOCK: return kInvalidHandle;
    case ENOMEM:
    case ENOBUFS: return kNotEnoughMemory;
    case ECONNRESET:
    case EPIPE:
    case ENOTCONN:
    case ENETRESET:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTUNREACH:
    case EHOSTDOWN: return kNetnameDeleted;
    case EINVAL:
    case EFAULT: return kInvalidParameter;
    case ETIMEDOUT: return kSemaphoreTimeout;
    case ECONNREFUSED: return kConnectionRefused;
    case ECONNABORTED: return kConnectionAborted;
    default: return kGeneralFailure;
    }
}

}  // namespace vd::net::platform::io_error
