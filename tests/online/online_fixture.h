// A player with the online module over a fake link, its windows bound and its
// catalogue widgets built, a keyring in memory and the settings file in its folder.
#pragma once

#include "online/account/account.h"
#include "online/online_module.h"
#include "online/session/server_session.h"
#include "tests/online/fake_link.h"
#include "tests/player/shell/player_fixture.h"
#include "tests/support/memory_store.h"

#include <functional>
#include <utility>

namespace vd::test {

class OnlineFixture : public PlayerFixture {
protected:
    OnlineFixture() {
        secret::setStore(&keyring);
        makePlayer({.modules = {&online}});
        bindAgain();
        player->catalogue().setUp(windows->mainWindow);
    }
    // Binds the player and its module; replies reach the module's dispatch even before a connect.
    void bindAgain() {
        player->bind();
        link.dispatch = &online.session().dispatch();
    }
    ~OnlineFixture() override {
        player.reset();
        secret::setStore(nullptr);
    }

    // Starts the module as the start-up does and runs its connect (the last
    // thread it starts) here at once; the outcome comes through the loop.
    void connect(std::function<void()> goOn = [] {}) {
        online.started(std::move(goOn));
        std::function<void()> connecting = std::exchange(spawned.back(), [] {});
        connecting();
        loop.pump();
    }

    MainWindow& main() { return windows->mainWindow; }
    InfoCenterWindow& info() { return windows->infoCenterWindow; }
    std::string settingsFile() { return player->settingsFile(); }
    std::string lastBox() { return desktop.boxes().empty() ? "" : desktop.boxes().back().text; }
    // Types into an edit box as a person does: focus, text, focus gone.
    static void type(ui::EditBox& edit, const std::string& text) {
        edit.focusIn();
        edit.userTyped(text);
        edit.focusOut();
    }

    secret::MemoryStore keyring;
    FakeLink link;
    online::OnlineModule online{link};
};

}  // namespace vd::test
