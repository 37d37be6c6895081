// Text cut to the room it is shown in: never mid-word without a mark, but with
// "…" where it stops, so the user knows there is more (shown whole as a tooltip).
#pragma once

#include <QFont>
#include <QSize>
#include <QString>

namespace vd::ui {

struct FittedText {
    QString shown;
    bool cut = false;  // shown is shorter than the text
};

// The text on one line, elided at the right to `width` pixels.
FittedText fitLine(const QString& text, const QFont& font, int width);
// The text wrapped at `width`, at most `maxLines` lines; the last of them ends
// in "…" when more would follow. Line breaks are kept, and each shown line ends
// in one, so a widget that wraps the result wraps it where this did.
FittedText fitWrapped(const QString& text, const QFont& font, int width, int maxLines);
// As many lines as `box`'s height holds at the font's line spacing.
FittedText fitWrapped(const QString& text, const QFont& font, QSize box);

}  // namespace vd::ui
