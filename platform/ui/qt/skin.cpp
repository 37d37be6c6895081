/*
 * Gives the whole application one dark look: applySkin sets the Fusion style, the dark palette and
 * a style sheet for group boxes, headers, tabs and tool tips. textColour and setTextColour read
 * the application palette afterwards, so a control given kSkinTextColour follows the skin's colour
 * for that role, and any other colour is converted as it is. Run applySkin before these lookups,
 * or they return the platform palette's colours.
 */
#include "platform/ui/qt/skin.h"

#include "platform/ui/qt/qt_convert.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

namespace vd::ui {
namespace {

QPalette darkPalette() {
    const QColor window(29, 32, 41);
    const QColor base(21, 24, 32);
    const QColor button(42, 47, 59);
    const QColor text(232, 232, 236);
    const QColor dimmed(128, 133, 146);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(32, 36, 46));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, dimmed);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 90, 90));
    p.setColor(QPalette::Light, QColor(70, 76, 92));
    p.setColor(QPalette::Midlight, QColor(51, 57, 74));
    p.setColor(QPalette::Mid, QColor(36, 40, 51));
    p.setColor(QPalette::Dark, QColor(15, 17, 23));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, QColor(38, 92, 170));  // white reads on it at 6.5:1
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    p.setColor(QPalette::Link, QColor(110, 170, 255));
    p.setColor(QPalette::ToolTipBase, QColor(45, 50, 63));
    p.setColor(QPalette::ToolTipText, text);
    // Setting a colour without a group sets it for every group, so the disabled text roles are
    // dimmed only after that; reversed, the earlier calls would overwrite the dimming.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dimmed);
    return p;
}

const char* const kStyleSheet = R"(
QGroupBox { border: 1px solid #3a4050; border-radius: 3px; margin-top: 8px; }
QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 3px; color: #f0c040; }
QHeaderView::section { background: #262b37; color: #c8ccd6; border: none; border-right: 1px solid #1d2029; padding: 2px 4px; }
QTabBar::tab { background: #262b37; color: #c8ccd6; border: 1px solid #1d2029; padding: 2px 10px; }
QTabBar::tab:selected { background: #3a4050; color: #ffffff; }
QToolTip { background-color: #2d323f; color: #e8e8ec; border: 1px solid #3a4050; }
)";

}  // namespace

void applySkin(QApplication& app) {
    // If Fusion cannot be made, the platform style stays, but the palette and style sheet still
    // apply.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
    app.setPalette(darkPalette());
    app.setStyleSheet(QString::fromLatin1(kStyleSheet));
}

QColor textColour(Colour c, QPalette::ColorRole role) {
    return c == kSkinTextColour ? QApplication::palette().color(role) : toQtColour(c);
}

void setTextColour(QWidget* w, QPalette::ColorRole role, Colour colour) {
    QPalette p = w->palette();
    QColor c = textColour(colour, role);
    // An unchanged colour returns early, so writing the same colour again does not trigger a
    // palette change or repaint.
    if (p.color(role) == c) return;
    p.setColor(role, c);
    w->setPalette(p);
}

}  // namespace vd::ui
