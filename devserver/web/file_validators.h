// A served file's validators: the ETag changes whenever its size or time of
// change does (files are replaced, never written in place), Last-Modified is
// that time as HTTP writes it.
#pragma once

#include <filesystem>
#include <string>

namespace vd::devserver {

struct FileValidators {
    std::string etag;
    std::string lastModified;
};

FileValidators validatorsOf(std::uintmax_t size, std::filesystem::file_time_type changed);

}  // namespace vd::devserver
