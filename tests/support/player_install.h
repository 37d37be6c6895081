// The programs laid out as they install, in a fresh folder: "software/" holds
// the launcher, "software/center/" the player with its modules and "配置.ini".
// A copy of sleep under a program's file name stands in for that program
// running, so that the process runs that very executable.
#pragma once

#include "common/ini.h"
#include "tests/support/child_program.h"
#include "tests/support/devserver_fixture.h"
#include "tests/support/module_child.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vd::test {

struct PlayerInstall {
    PlayerInstall() { std::filesystem::create_directories(center); }

    // Copies the built player into center with the modules it loads from beside
    // itself, as it ships.
    void placePlayer(const std::string& built) const {
        std::filesystem::copy_file(built, player);
        copyModulesBeside(built, center.string());
    }

    // Starts the stand-in at `program` (launcher or player; the one started
    // before is ended first) and records its id as that program records itself
    // in "配置.ini": "sn" for the launcher, "dk" for the player.
    ChildProgram& startStandIn(const std::filesystem::path& program) {
        standIn.reset();
        std::filesystem::copy_file("/bin/sleep", program, std::filesystem::copy_options::overwrite_existing);
        standIn.emplace(std::vector<std::string>{program.string(), "600"}, program.parent_path().string(),
                        std::vector<std::string>{}, "/dev/null");
        if (standIn->id() > 0)
            ini::writeText(settingsIni(), "系统", program == launcher ? "sn" : "dk", std::to_string(standIn->id()));
        return *standIn;
    }

    std::string settingsIni() const { return (center / "配置.ini").string(); }

    TempDir dir;
    const std::filesystem::path software = std::filesystem::path(dir.path()) / "software", center = software / "center";
    const std::filesystem::path launcher = software / "岚川VEdodor", player = center / "岚川VEdodor";
    std::optional<ChildProgram> standIn;
};

// The settings lines that name the stand-in server: its address and ports, with
// nothing listening at the program port when it is not to be reached.
inline std::string serverSettings(const DevServerProcess& server, bool reachable = true) {
    return "server.host = 127.0.0.1\nserver.port = " + std::to_string(reachable ? server.tcpPort() : 1) +
           "\nserver.web_port = " + std::to_string(server.webPort()) + "\n";
}

// A suite (Base: a gtest fixture) whose tests share one stand-in server,
// started once for the suite since a stop takes a while.
template <class Base>
class SharedServerSuite : public Base {
protected:
    static void SetUpTestSuite() { server_ = new DevServerProcess; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static inline DevServerProcess* server_ = nullptr;
};

}  // namespace vd::test
