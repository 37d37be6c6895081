#include "player/artwork.h"
#include "tests/player/shell/artwork_reference.h"

#include <QString>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vd;
namespace reference = vd::test::artwork_reference;

// Empty when the two are the same picture; otherwise where and how they differ.
std::string difference(const ui::Picture& drawn, const ui::Picture& expected) {
    if (drawn.empty() || expected.empty()) return "an empty picture";
    const QImage& a = drawn.image();
    const QImage& b = expected.image();
    if (a.size() != b.size())
        return "size " + std::to_string(a.width()) + "x" + std::to_string(a.height()) + " instead of " +
               std::to_string(b.width()) + "x" + std::to_string(b.height());
    if (a.format() != b.format()) return "another pixel format";
    int differing = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && differing++ == 0)
                first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): " +
                        QString::number(a.pixel(x, y), 16).toStdString() + " instead of " +
                        QString::number(b.pixel(x, y), 16).toStdString();
    return differing == 0 ? "" : std::to_string(differing) + " pixels differ, " + first;
}

TEST(Artwork, EveryPictureLooksAsWhenDrawnStraightWithQPainter) {
    struct Case {
        std::string name;
        ui::Picture drawn;
        ui::Picture expected;
    };
    std::vector<Case> cases;
    for (int n = 1; n <= 10; ++n)
        cases.push_back({"list icon " + std::to_string(n), artwork::listIcon(n), reference::listIcon(n)});
    for (int t = static_cast<int>(artwork::Transport::Play); t <= static_cast<int>(artwork::Transport::Waiting); ++t) {
        auto which = static_cast<artwork::Transport>(t);
        cases.push_back({"transport " + std::to_string(t), artwork::transport(which), reference::transport(which)});
    }
    cases.push_back({"tray icon", artwork::trayIcon(), reference::trayIcon()});
    cases.push_back({"open button", artwork::openButton(false), reference::openButton(false)});
    cases.push_back({"open button hovered", artwork::openButton(true), reference::openButton(true)});
    cases.push_back({"day", artwork::dayPicture(), reference::dayPicture()});
    cases.push_back({"night", artwork::nightPicture(), reference::nightPicture()});

    for (const Case& c : cases) EXPECT_EQ(difference(c.drawn, c.expected), "") << c.name;

    EXPECT_TRUE(artwork::listIcon(0).empty());
    EXPECT_TRUE(artwork::listIcon(11).empty());
}

}  // namespace
