/*
 * Maps a kFailed event's numbers to a cause: known libcurl results are checked first, then any
 * HTTP status of 300 or more; anything else is Unknown.
 */
#include "platform/http/download_failure.h"

#include <curl/curl.h>

namespace vd::http {

DownloadFailure describeFailure(std::int64_t curlResult, long httpStatus, std::int64_t fileError) {
    switch (curlResult) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: return {FailureCause::Unreachable};
    case CURLE_OPERATION_TIMEDOUT: return {FailureCause::TimedOut};
    case CURLE_FILESIZE_EXCEEDED: return {FailureCause::TooLarge};
    case CURLE_WRITE_ERROR: return {FailureCause::NotWritten, 0, static_cast<int>(fileError)};
    case CURLE_UNSUPPORTED_PROTOCOL: return {FailureCause::NotWeb};
    default: break;
    }
    // E.g. value 0 with number1 404 gives HttpStatus 404, while value 0 with 206 stays Unknown.
    if (httpStatus >= 300) return {FailureCause::HttpStatus, httpStatus};
    return {};
}

}  // namespace vd::http
