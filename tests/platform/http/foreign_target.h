// What may stand at a transfer file's name without being the transfer's own:
// a link to a file outside, a second name of one, a FIFO with a reader, a
// folder. Each case keeps something outside that a write through the name
// would change, and says whether it is as it was laid.
#pragma once

#include "common/file_cause.h"
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vd::test {

enum class Foreign { SymbolicLink, HardLink, Fifo, Folder };

struct ForeignCase {
    Foreign kind;
    const char* what;
    FileCause cause;
};

inline constexpr ForeignCase kForeignCases[] = {
    {Foreign::SymbolicLink, "symbolic link", FileCause::NotAFile},
    {Foreign::HardLink, "hard link", FileCause::SecondName},
    {Foreign::Fifo, "FIFO", FileCause::NotAFile},
    {Foreign::Folder, "folder", FileCause::NotAFile},
};

class ForeignTarget {
public:
    static constexpr const char* kPrecious = "precious bytes of someone else";

    // Lays the case at `target`; `outside` names a file beside it that no task owns.
    ForeignTarget(Foreign kind, std::string target, std::string outside)
        : kind_(kind), target_(std::move(target)), outside_(std::move(outside)) {
        namespace fs = std::filesystem;
        switch (kind_) {
        case Foreign::SymbolicLink:
            writeAll(outside_, kPrecious);
            fs::create_symlink(outside_, target_);
            break;
        case Foreign::HardLink:
            writeAll(outside_, kPrecious);
            fs::create_hard_link(outside_, target_);
            break;
        case Foreign::Fifo:
            ::mkfifo(target_.c_str(), 0644);
            // With a reader, a writer's open would succeed.
            reader_ = ::open(target_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            break;
        case Foreign::Folder:
            fs::create_directory(target_);
            writeAll(target_ + "/inside", kPrecious);
            break;
        }
    }
    ~ForeignTarget() {
        if (reader_ >= 0) ::close(reader_);
    }
    ForeignTarget(const ForeignTarget&) = delete;
    ForeignTarget& operator=(const ForeignTarget&) = delete;

    // Nothing was written or cut through the name, and the name still holds what was laid.
    bool untouched() const {
        namespace fs = std::filesystem;
        std::error_code error;
        switch (kind_) {
        case Foreign::SymbolicLink:
            return fs::is_symlink(fs::symlink_status(target_, error)) && readAll(outside_) == kPrecious;
        case Foreign::HardLink: return fs::hard_link_count(target_, error) == 2 && readAll(outside_) == kPrecious;
        case Foreign::Fifo: {
            char byte;
            // No byte waits: the read finds the FIFO empty, or without a writer.
            return reader_ >= 0 && fs::is_fifo(fs::symlink_status(target_, error)) && ::read(reader_, &byte, 1) <= 0;
        }
        case Foreign::Folder: return fs::is_directory(target_, error) && readAll(target_ + "/inside") == kPrecious;
        }
        return false;
    }
    // Takes the case away: the name is free again.
    void remove() {
        if (reader_ >= 0) ::close(reader_);
        reader_ = -1;
        std::error_code error;
        std::filesystem::remove_all(target_, error);
    }

private:
    Foreign kind_;
    std::string target_;
    std::string outside_;
    int reader_ = -1;
};

}  // namespace vd::test
