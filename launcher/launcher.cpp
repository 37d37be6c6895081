#include "launcher/launcher.h"

#include "common/file_cause.h"
#include "common/hooks.h"
#include "common/ini.h"
#include "platform/process/process.h"
#include "platform/ui/desktop.h"
#include "platform/ui/loop.h"

namespace vd::launcher {
namespace {

int startDetached(const std::string& program, const std::string& folder) {
    return process::startDetached(program, {}, folder);
}

// Why the settings file could not take our id: what is wrong with the file
// itself, or the write's own cause on a disk that would not take it.
std::string recordFailedText(const std::string& file, FileCause cause) {
    switch (cause) {
    case FileCause::NotAFile:
    case FileCause::TooLarge: return file + std::string(causeText(cause)) + "！";
    case FileCause::NotWritten: return "无法写入" + file + "，请检查磁盘空间和文件权限！";
    default: return "无法写入" + file + "（" + std::string(causeText(cause)) + "），请检查磁盘空间和文件权限！";
    }
}

}  // namespace

Launcher::Launcher(UpdaterWindow& window, http::DownloadEngine& engine, LauncherSetup setup)
    : window_(window), paths_(std::move(setup.folder)),
      update_(window, engine, paths_,
              setup.startProgram ? std::move(setup.startProgram) : StartProgram(startDetached)) {}

void Launcher::start() {
    update_.createGlobals();
    hooks::setOrderlyEnd([this] { update_.releaseGlobals(); });
    update_.bind();
    window_.onCreate = [this] { checkPlayerRunning(); };
    // The last window gone ends the program.
    window_.onDestroy = [] { ui::loop().post([] { hooks::endProgram(0); }); };
    window_.load();
    window_.show();
}

void Launcher::checkPlayerRunning() {
    const std::string settings = paths_.settingsFile();
    // "dk" may be stale and its id given to another program since: only a process
    // running the player's own executable is a running player.
    if (process::runs(ini::readInt(settings, "系统", "dk"), paths_.player())) {
        ui::skinnedMessageBox("岚川VEdodor正在运行！", 0, "温馨提示：");
        hooks::endProgram(0);
    }
    // Our own id: another process with our file name (the player has the same one) is not us.
    // Without it the player refuses to run: none is started, and the user learns why.
    FileCause cause = FileCause::NotWritten;
    if (!ini::writeText(settings, "系统", "sn", std::to_string(process::ownId()), cause)) {
        ui::skinnedMessageBox(recordFailedText(settings, cause), 0, "温馨提示：");
        hooks::endProgram(0);
    }
    hooks::spawn([this] { update_.checkForUpdate(); });
}

}  // namespace vd::launcher
