// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace vd::test {

class TempDir {
public:
    TempDir() {
        std::random_device random;
        // The name joins the system temp folder with a random number, so tests running side by
        // side usually get separate folders.
        path_ = std::filesystem::temp_directory_path() / ("vedodor-test-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        // Owner rights go back on the top folder first, so a test that made it read-only does not
        // stop remove_all; errors land in the error_code rather than throwing from the destructor.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted so only one object removes the folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    // Binary mode keeps the bytes unchanged; a missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeAll(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace vd::test
