// Labels, buttons, picture boxes, click overlays and group boxes.
#include "platform/ui/qt/control_view.h"
#include "platform/ui/qt/qt_convert.h"
#include "platform/ui/qt/views/control_views.h"
#include "platform/ui/qt/views/fitted_text.h"
#include "platform/ui/qt/window_view.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <utility>
#include <vector>

namespace vd::ui {
namespace {

class LabelView final : public TypedView<Label, QLabel> {
public:
    LabelView(QtWindowView& window, Label& model) : TypedView(window, model, new QLabel(window.widget())) {
        // Texts come from the server too; they are shown, never read as markup.
        widget_->setTextFormat(Qt::PlainText);
        widget_->setWordWrap(true);
        widget_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        onLeftClick(widget_, [this] { model_.click(); });
    }
    void apply() override {
        Label::State s = model_.snapshot();
        QString text = toQt(s.text);
        Rect r = model_.rect();
        // Fitting lays the text out several times: done again only when the text, the room or the font changed.
        if (text != fittedText_ || r.width != fittedSize_.width() || r.height != fittedSize_.height() ||
            widget_->font() != fittedFont_)
            fit(text, r);
        // A text longer than the label ends in "…" and shows whole as the tooltip.
        if (cut_ && widget_->toolTip().isEmpty()) widget_->setToolTip(text);
        setTextColour(widget_, QPalette::WindowText, s.colour);
    }

private:
    void fit(const QString& text, Rect r) {
        FittedText fitted{text, false};
        if (widget_->text() != text) widget_->setText(text);
        // Fewer lines until the label's own layout (fallback fonts and all) fits them in its height.
        int lines = r.height / std::max(widget_->fontMetrics().lineSpacing(), 1) + 1;
        while (r.width > 0 && r.height > 0 && lines >= 1 && widget_->heightForWidth(r.width) > r.height) {
            fitted = fitWrapped(text, widget_->font(), r.width, lines--);
            widget_->setText(fitted.shown);
        }
        cut_ = fitted.cut;
        fittedText_ = text;
        fittedSize_ = QSize(r.width, r.height);
        fittedFont_ = widget_->font();
    }
    QString fittedText_;
    QSize fittedSize_{-1, -1};
    QFont fittedFont_;
    bool cut_ = false;
};

class ButtonView final : public TypedView<Button, QPushButton> {
public:
    ButtonView(QtWindowView& window, Button& model) : TypedView(window, model, new QPushButton(window.widget())) {
        widget_->setFocusPolicy(Qt::NoFocus);
        QObject::connect(widget_.data(), &QPushButton::clicked, [this] {
            if (live()) toModel([this] { model_.click(); }, model_.name());
        });
        // The hovered and pressed pictures follow the mouse without the model.
        hook(widget_, [this](QEvent* e) {
            switch (e->type()) {
            case QEvent::Enter: hovered_ = true; break;
            case QEvent::Leave: hovered_ = false; break;
            case QEvent::MouseButtonPress: pressed_ = true; break;
            case QEvent::MouseButtonRelease: pressed_ = false; break;
            default: return false;
            }
            showPicture(model_.snapshot());
            return false;
        });
    }
    void apply() override {
        Button::State s = model_.snapshot();
        bool pictured = !s.normal.empty() || !s.hovered.empty() || !s.pressed.empty() || !s.disabled.empty();
        // A caption the picture leaves no room beside goes below it, into the picture.
        stacked_ = pictured && !s.caption.empty() && !sideBySide(s) && fitsStacked(s);
        QString caption = stacked_ ? QString() : shownCaption(toQt(s.caption));
        if (widget_->text() != caption) widget_->setText(caption);
        if (pictured != pictured_) {
            // A picture button shows its picture and nothing of the style's own face.
            widget_->setFlat(pictured);
            widget_->setStyleSheet(pictured ? QStringLiteral("QPushButton { border: none; background: transparent; }")
                                            : QString());
            pictured_ = pictured;
        }
        showPicture(s);
    }

private:
    void showPicture(const Button::State& s) {
        const Picture* p = &s.normal;
        if (!model_.enabled() && !s.disabled.empty()) p = &s.disabled;
        else if (pressed_ && !s.pressed.empty()) p = &s.pressed;
        else if (hovered_ && !s.hovered.empty()) p = &s.hovered;
        // Setting an icon repaints the button: only when another one shows.
        Face face{p->empty() ? 0 : p->image().cacheKey(), stacked_, stacked_ ? toQt(s.caption) : QString(),
                  stacked_ && model_.enabled(), widget_->size()};
        if (face == face_) return;
        face_ = face;
        if (p->empty()) {
            widget_->setIcon(QIcon());
            return;
        }
        QPixmap pixmap = stacked_ ? withCaptionBelow(*p, face.caption) : QPixmap();
        widget_->setIcon(stacked_ ? iconOf(pixmap) : iconFor(*p));
        // A picture larger than its button is scaled down to fit it.
        const QSize size = stacked_ ? pixmap.size() : QSize(p->width(), p->height());
        widget_->setIconSize(size.boundedTo(widget_->size()));
    }
    // The disabled picture is drawn as it is, not greyed by the style.
    static QIcon iconOf(const QPixmap& pixmap) {
        QIcon icon;
        icon.addPixmap(pixmap, QIcon::Normal);
        icon.addPixmap(pixmap, QIcon::Disabled);
        return icon;
    }
    // A picture shown again gets the icon it had: Qt keeps the copy it draws of
    // each icon in its pixmap cache by that icon's own key, so a new icon for
    // every change (play, pause, hover) would add copies of the same pictures
    // until the cache is full.
    QIcon iconFor(const Picture& picture) {
        const qint64 key = picture.image().cacheKey();
        for (const auto& [shown, icon] : icons_)
            if (shown == key) return icon;
        icons_.emplace_back(key, iconOf(toPixmap(picture)));
        if (icons_.size() > kKeptIcons) icons_.erase(icons_.begin());
        return icons_.back().second;
    }
    static constexpr std::size_t kKeptIcons =
        8;  // a button's pictures: normal, hovered, pressed, disabled, and a second set
    std::vector<std::pair<qint64, QIcon>> icons_;
    // Whether the picture and the caption fit beside each other.
    bool sideBySide(const Button::State& s) const {
        const Picture& p = s.normal.empty() ? s.disabled : s.normal;
        QFontMetrics metrics(widget_->font());
        return p.width() + 4 + metrics.horizontalAdvance(toQt(s.caption)) <= widget_->width();
    }
    // Whether the caption's line fits below the picture.
    bool fitsStacked(const Button::State& s) const {
        const Picture& p = s.normal.empty() ? s.disabled : s.normal;
        return p.height() + QFontMetrics(widget_->font()).height() <= widget_->height();
    }
    // A button at least twice as tall as wide shows its caption one character a line,
    // as a narrow upright button is made to.
    QString shownCaption(const QString& caption) const {
        if (caption.contains('\n') || widget_->height() < 2 * widget_->width()) return caption;
        QStringList characters;
        for (char32_t c : caption.toUcs4()) characters << QString::fromUcs4(&c, 1);
        return characters.join('\n');
    }
    // The picture with the caption centred below it.
    QPixmap withCaptionBelow(const Picture& picture, const QString& caption) const {
        QFontMetrics metrics(widget_->font());
        QSize size = widget_->size();
        QPixmap image = toPixmap(picture);
        int pictureHeight = image.height();
        QPixmap out(size);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        int top = std::max((size.height() - pictureHeight - metrics.height()) / 2, 0);
        painter.drawPixmap((size.width() - image.width()) / 2, top, image);
        painter.setFont(widget_->font());
        painter.setPen(
            widget_->palette().color(model_.enabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(QRect(0, top + pictureHeight, size.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                         caption);
        return out;
    }
    // What the button's icon shows now.
    struct Face {
        qint64 picture = -1;
        bool stacked = false;
        QString caption;
        bool enabled = false;
        QSize size;
        bool operator==(const Face&) const = default;
    };
    Face face_;
    bool stacked_ = false;
    bool hovered_ = false;
    bool pressed_ = false;
    bool pictured_ = false;
};

class PictureBoxView final : public TypedView<PictureBox, QLabel> {
public:
    PictureBoxView(QtWindowView& window, PictureBox& model) : TypedView(window, model, new QLabel(window.widget())) {
        onLeftClick(widget_, [this] { model_.click(); });
    }
    // A picture box is a panel too: controls placed on it show and hide with it.
    QWidget* container(int) const override { return widget_.data(); }
    void apply() override {
        PictureBox::State s = model_.snapshot();
        Rect r = model_.rect();
        // Most refreshes are for something else (shown, moved, a tip): the box is
        // scaled and painted again only when what it shows changed.
        const Shown shown{keyOf(s.background), keyOf(s.picture), QSize(std::max(r.width, 1), std::max(r.height, 1))};
        if (shown == shown_) return;
        shown_ = shown;
        if (s.picture.empty() && s.background.empty()) {
            widget_->clear();
            return;
        }
        // The background, then the picture, both fitted to the box.
        QPixmap canvas(shown.size);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!s.background.empty()) painter.drawImage(canvas.rect(), s.background.image());
        if (!s.picture.empty()) painter.drawImage(canvas.rect(), s.picture.image());
        painter.end();
        widget_->setPixmap(canvas);
    }

private:
    // A picture's pixels by their key: a new picture gets a new key, a copy keeps it.
    static qint64 keyOf(const Picture& p) { return p.empty() ? 0 : p.image().cacheKey(); }
    struct Shown {
        qint64 background = -1;
        qint64 picture = -1;
        QSize size;
        bool operator==(const Shown&) const = default;
    };
    Shown shown_;
};

class ShapeBoxView final : public TypedView<ShapeBox, QWidget> {
public:
    ShapeBoxView(QtWindowView& window, ShapeBox& model) : TypedView(window, model, new QWidget(window.widget())) {
        onLeftClick(widget_, [this] { model_.click(); });
    }
    void apply() override {
        widget_->setAttribute(Qt::WA_TransparentForMouseEvents, model_.passThrough());
        widget_->raise();
    }
};

class GroupBoxView final : public TypedView<GroupBox, QGroupBox> {
public:
    GroupBoxView(QtWindowView& window, GroupBox& model) : TypedView(window, model, new QGroupBox(window.widget())) {}
    QWidget* container(int) const override { return widget_.data(); }
    void apply() override {
        QString caption = toQt(model_.caption());
        if (widget_->title() != caption) widget_->setTitle(caption);
    }
};

}  // namespace

ViewPtr makeLabelView(QtWindowView& w, Label& c) { return std::make_unique<LabelView>(w, c); }
ViewPtr makeButtonView(QtWindowView& w, Button& c) { return std::make_unique<ButtonView>(w, c); }
ViewPtr makePictureBoxView(QtWindowView& w, PictureBox& c) { return std::make_unique<PictureBoxView>(w, c); }
ViewPtr makeShapeBoxView(QtWindowView& w, ShapeBox& c) { return std::make_unique<ShapeBoxView>(w, c); }
ViewPtr makeGroupBoxView(QtWindowView& w, GroupBox& c) { return std::make_unique<GroupBoxView>(w, c); }

}  // namespace vd::ui
