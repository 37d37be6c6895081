// The devserver's data folder: the SQLite database and the folders of the
// files it serves (generated media, pictures, uploads).
#pragma once

#include "devserver/store/database.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vd::devserver {

class Store {
public:
    // Creates the folder, the database and its tables when missing.
    static std::unique_ptr<Store> open(const std::filesystem::path& dataDir, std::string* error);

    Database& db() { return *db_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    std::filesystem::path mediaDir() const { return dataDir_ / "media"; }
    std::filesystem::path picturesDir() const { return dataDir_ / "pictures"; }
    std::filesystem::path uploadsDir() const { return dataDir_ / "uploads"; }
    // A stored relative file name ("media/x.mp3") as a path in the data folder.
    std::filesystem::path fileOf(const std::string& relative) const { return dataDir_ / relative; }

    // True until the generated content has been committed.
    bool needsContent();

private:
    Store(std::filesystem::path dataDir, std::unique_ptr<Database> db)
        : dataDir_(std::move(dataDir)), db_(std::move(db)) {}

    std::filesystem::path dataDir_;
    std::unique_ptr<Database> db_;
};

// The server's local time as the store and the replies show it: "2014-12-05 09:03:07".
std::string nowText();

}  // namespace vd::devserver
