// Minimising the player through the Qt view, on a desktop with a system tray
// and on one without.
#include "platform/ui/qt/system_tray.h"
#include "platform/ui/qt/window_view.h"
#include "player/shell/player.h"
#include "tests/platform/ui_qt/qt_fixture.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

namespace vd {
namespace {

// Attaches a Qt view to every window, binds the player, then loads and shows the main window with
// the spectrum timer at 40 ms, so tests can see that timer stop at 0 and come back to 40.
class Tray : public ui::test::QtFixture {
protected:
    Tray() {
        for (ui::Window* w : ui::allWindows()) ui::attachView(*w);
        player.bind();
        main().load();
        main().show();
        main().时钟画频谱.setInterval(40);
        settle();
    }
    ~Tray() override {
        // Clears the forced tray availability so the next test sees the desktop's own.
        ui::setSystemTrayAvailable(std::nullopt);
        for (ui::Window* w : ui::allWindows()) ui::detachView(*w);
    }
    MainWindow& main() { return windows.mainWindow; }
    // The view attached in the constructor is taken to be a QtWindowView; the dynamic_cast is
    // dereferenced without a check.
    ui::QtWindowView& view() { return *dynamic_cast<ui::QtWindowView*>(main().view()); }
    QWidget& frame() { return *view().widget(); }

    PlayerWindows windows;
    Player player{windows};
};

TEST_F(Tray, WithATrayMinimisingHidesTheWindowBehindItsIcon) {
    ui::setSystemTrayAvailable(true);
    frame().showMinimized();  // the window manager's own minimise
    // Hiding happens through the window system's events, so the test waits for it instead of
    // checking at once.
    ASSERT_TRUE(waitFor([&] { return !frame().isVisible(); }));
    EXPECT_TRUE(view().showsTrayIcon());
    EXPECT_FALSE(main().onTaskbar());
    EXPECT_EQ(main().时钟画频谱.interval(), 0u);

    main().trayEvent(2);  // a double click on the icon
    ASSERT_TRUE(waitFor([&] { return frame().isVisible() && !frame().isMinimized(); }));
    EXPECT_FALSE(view().showsTrayIcon());
    EXPECT_EQ(main().时钟画频谱.interval(), 40u);
}

TEST_F(Tray, WithoutATrayTheWindowStaysOnTheTaskbarAndComesBack) {
    ui::setSystemTrayAvailable(false);
    // Both a window-manager minimise and the close question's button must end in the same
    // taskbar-minimised state.
    for (const char* how : {"the window manager's minimise", "最小化 in the close question"}) {
        if (std::string(how) == "最小化 in the close question") {
            // The question is a real modal box: press its "最小化" button once it is up.
            QTimer::singleShot(0, [] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == QStringLiteral("最小化")) button->click();
            });
            main().requestClose();
        } else {
            frame().showMinimized();
        }
        settle();
        EXPECT_EQ(main().state(), ui::WindowState::Minimised) << how;
        EXPECT_TRUE(frame().isVisible()) << how << ": still mapped, so the taskbar keeps it";
        EXPECT_TRUE(frame().isMinimized()) << how;
        EXPECT_TRUE(main().onTaskbar()) << how;
        EXPECT_FALSE(frame().windowFlags().testFlag(Qt::Tool)) << how;
        EXPECT_FALSE(main().hasTrayIcon()) << how;
        EXPECT_FALSE(view().showsTrayIcon()) << how;
        EXPECT_EQ(main().时钟画频谱.interval(), 0u) << how;

        // Restoring through the frame must bring the state back to Normal and start the spectrum
        // again.
        frame().showNormal();  // the user picks it on the taskbar
        ASSERT_TRUE(waitFor([&] { return main().state() == ui::WindowState::Normal; })) << how;
        EXPECT_TRUE(frame().isVisible()) << how;
        EXPECT_EQ(main().时钟画频谱.interval(), 40u) << how << ": the spectrum runs again";
    }
}

}  // namespace
}  // namespace vd
