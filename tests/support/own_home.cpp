// Every test process gets a home and XDG folders of its own in the system's
// temporary folder, made before main() and removed at its end: what a test, the
// programs it starts or a library under it keeps for the user (settings.conf,
// Qt's file dialog history) never reaches the real user's home. Linked into every
// suite by vedodor_test().
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class OwnHome {
public:
    OwnHome() : owner_(::getpid()) {
        std::string pattern = (fs::temp_directory_path() / "vedodor-home-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::fputs("cannot make a home folder for the test in the temporary folder\n", stderr);
            std::abort();
        }
        root_ = pattern;
        const fs::path home = root_ / "home", runtime = root_ / "run";
        const struct {
            const char* name;
            fs::path path;
        } folders[] = {
            {"HOME", home},
            {"XDG_CONFIG_HOME", home / ".config"},
            {"XDG_DATA_HOME", home / ".local/share"},
            {"XDG_STATE_HOME", home / ".local/state"},
            {"XDG_CACHE_HOME", home / ".cache"},
            {"XDG_RUNTIME_DIR", runtime},
        };
        for (const auto& f : folders) {
            fs::create_directories(f.path);
            ::setenv(f.name, f.path.c_str(), 1);
        }
        // Qt ignores a runtime folder others may read.
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    }
    ~OwnHome() {
        // A forked child that exits leaves the folder to the process that made it.
        if (::getpid() != owner_) return;
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    OwnHome(const OwnHome&) = delete;
    OwnHome& operator=(const OwnHome&) = delete;

private:
    pid_t owner_;
    fs::path root_;
};

const OwnHome ownHome;

}  // namespace
