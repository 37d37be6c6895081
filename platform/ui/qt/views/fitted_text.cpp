#include "platform/ui/qt/views/fitted_text.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace vd::ui {

FittedText fitLine(const QString& text, const QFont& font, int width) {
    QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(width, 0));
    return {shown, shown != text};
}

FittedText fitWrapped(const QString& text, const QFont& font, QSize box) {
    const int lineHeight = std::max(QFontMetrics(font).lineSpacing(), 1);
    return fitWrapped(text, font, box.width(), box.height() / lineHeight);
}

FittedText fitWrapped(const QString& text, const QFont& font, int width, int maxLines) {
    maxLines = std::max(maxLines, 1);
    width = std::max(width, 1);
    QString plain = text;
    plain.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(plain, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QString shown;
    bool cut = false;
    for (int count = 0;; ++count) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (count + 1 == maxLines) {
            // The last line that fits takes the rest of the text, elided.
            QString rest = plain.mid(line.textStart());
            int breakAt = rest.indexOf(QChar::LineSeparator);
            QString first = breakAt < 0 ? rest : rest.left(breakAt);
            FittedText last = fitLine(first, font, width);
            cut = last.cut || breakAt >= 0;
            // A line that fits but has lines after it still says so.
            if (!last.cut && breakAt >= 0) last.shown = fitLine(first + QStringLiteral("…"), font, width).shown;
            shown += last.shown;
            break;
        }
        QString part = plain.mid(line.textStart(), line.textLength());
        // Each line ends in a break of its own, so the label wraps where this layout did.
        if (!part.endsWith(QChar::LineSeparator)) part += QChar::LineSeparator;
        shown += part;
    }
    layout.endLayout();
    if (!cut) return {text, false};
    shown.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return {shown, true};
}

}  // namespace vd::ui
