// A Qt loop and desktop for one test, on the QApplication that main() made.
#pragma once

#include "platform/ui/qt/qt_desktop.h"
#include "platform/ui/qt/qt_loop.h"
#include "platform/ui/qt/view_factory.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace vd::ui::test {

class QtFixture : public ::testing::Test {
protected:
    // Runs Qt's events until pred holds; false after two seconds.
    static bool waitFor(const std::function<bool()>& pred, int ms = 2000) { return QTest::qWaitFor(pred, ms); }
    // Runs the events that are due now, posted refreshes included.
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    QtLoop loop_{*qApp};
    QtDesktop desktop_;
};

// Detaches a window's view when the test ends, before the window goes.
class ViewGuard {
public:
    explicit ViewGuard(Window& window) : window_(window) { attachView(window_); }
    ~ViewGuard() { detachView(window_); }
    ViewGuard(const ViewGuard&) = delete;
    ViewGuard& operator=(const ViewGuard&) = delete;

private:
    Window& window_;
};

}  // namespace vd::ui::test
