// Every path of the launcher, built from the software folder: the folder of
// the launcher's own executable unless a test names another.
#pragma once

#include <string>

namespace vd::launcher {

class LauncherPaths {
public:
    // Empty: the folder of the running executable, asked afresh at each use.
    explicit LauncherPaths(std::string softwareFolder = {}) : folder_(std::move(softwareFolder)) {}

    std::string softwareFolder() const;
    std::string center() const;        // the player's folder
    std::string settingsFile() const;  // the shared "配置.ini"
    std::string player() const;        // the player's executable
    std::string package() const;       // the downloaded player package

private:
    std::string folder_;
};

}  // namespace vd::launcher
