#include "platform/ui/qt/screenshot.h"

#include "platform/ui/qt/qt_convert.h"
#include "platform/ui/qt/window_view.h"

#include <QImage>
#include <QPainter>

namespace vd::ui {

bool saveScreenshot(Window& window, const std::string& pngPath) {
    auto* view = dynamic_cast<QtWindowView*>(window.view());
    if (!view || !view->widget()) return false;
    QImage client = view->widget()->grab().toImage();
    if (!window.hasCaption()) return client.save(toQt(pngPath), "PNG");

    // grab() renders the client area only. The title bar belongs to the window
    // manager, and there is none under the offscreen platform or a bare Xvfb,
    // so a plain bar with the caption is drawn here instead.
    QImage shot(client.width(), client.height() + kScreenshotCaptionHeight, QImage::Format_ARGB32);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    QRect bar(0, 0, shot.width(), kScreenshotCaptionHeight);
    painter.fillRect(bar, QColor(0x3A, 0x5F, 0x9E));
    QFont font = painter.font();
    font.setPixelSize(kScreenshotCaptionHeight / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(bar.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     toQt(window.caption()));
    painter.drawImage(0, kScreenshotCaptionHeight, client);
    painter.end();
    return shot.save(toQt(pngPath), "PNG");
}

}  // namespace vd::ui
