// Reading a zip archive through libzip (zip_module.h): its entries with their names as UTF-8
// (as stored when the entry is flagged UTF-8, otherwise decoded from GBK), their
// kinds, and each file entry's bytes into a new file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vd::zip {

struct ZipModule;

struct ZipEntry {
    std::uint64_t index = 0;
    std::optional<std::string> name;  // empty when the stored name is not valid in its encoding
    bool directory = false;
    bool link = false;                 // a symbolic link
    bool special = false;              // a device, FIFO or socket
    std::uint32_t permissions = 0644;  // the Unix permission bits it carries, 0644 when none
    std::uint64_t size = 0;            // the size it declares; extracting never writes more
};

class ZipArchive {
public:
    // Null when the file is missing or no zip archive (a truncated one has lost its directory),
    // or when libzip's module is missing.
    // The data itself is checked as it is read.
    static std::unique_ptr<ZipArchive> open(const std::string& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const std::vector<ZipEntry>& entries() const { return entries_; }
    // Writes a file entry's bytes to a new file at `path` with `permissions`.
    // False, with the file removed, when the path exists already or the data is
    // damaged (short, longer than it declares, or a wrong checksum).
    bool extractEntry(const ZipEntry& entry, const std::string& path, std::uint32_t permissions);

private:
    ZipArchive(const ZipModule& zip, void* handle) : zip_(zip), handle_(handle) {}
    const ZipModule& zip_;
    void* handle_;
    std::vector<ZipEntry> entries_;
};

}  // namespace vd::zip
