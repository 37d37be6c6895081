// Why a transfer of the download engine failed, from its failure event, in
// terms a message can be written in.
#pragma once

#include <cstdint>

namespace vd::http {

enum class FailureCause {
    Unknown,
    HttpStatus,   // the server answered with `httpStatus`, not with the file
    Unreachable,  // no connection to the server could be made
    TimedOut,     // the connection or the transfer took too long
    TooLarge,     // more bytes than the transfer's bound, announced or sent
    NotWritten,   // the file could not be written
    NotWeb,       // the address, or one it was sent on to, is no http or https address
};

struct DownloadFailure {
    FailureCause cause = FailureCause::Unknown;
    long httpStatus = 0;
    int fileError = 0;  // NotWritten: the errno of the write that failed (ENOSPC: a full disk); 0 when unknown
};

// The failure that a kFailed event names: its value (the libcurl result), number1 (the HTTP status) and
// number2 (the errno of a failed write).
DownloadFailure describeFailure(std::int64_t curlResult, long httpStatus, std::int64_t fileError = 0);

}  // namespace vd::http
