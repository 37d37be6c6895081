// Edit boxes, check boxes, radio buttons and combo boxes.
#include "platform/ui/qt/control_view.h"
#include "platform/ui/qt/key_codes.h"
#include "platform/ui/qt/qt_convert.h"
#include "platform/ui/qt/views/control_views.h"
#include "platform/ui/qt/window_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace vd::ui {
namespace {

// Both forms report focus, and the keys as Windows codes.
template <class Widget>
class EditView : public TypedView<EditBox, Widget> {
    using Base = TypedView<EditBox, Widget>;

public:
    // Focus changes and key presses reach the model, and the handler always returns false, so the
    // widget still handles each event itself, typing included.
    EditView(QtWindowView& window, EditBox& model, Widget* widget) : Base(window, model, widget) {
        this->hook(widget, [this](QEvent* e) {
            if (!this->live()) return false;
            if (e->type() == QEvent::FocusIn) this->model_.focusIn();
            else if (e->type() == QEvent::FocusOut) this->model_.focusOut();
            else if (e->type() == QEvent::KeyPress) {
                // Keys without a Windows code map to 0 and are not reported, but they still reach
                // the widget.
                int code = windowsKeyCode(static_cast<QKeyEvent*>(e)->key());
                if (code) this->model_.key(code);
            }
            return false;
        });
    }
};

class EditBoxView final : public EditView<QLineEdit> {
public:
    EditBoxView(QtWindowView& window, EditBox& model) : EditView(window, model, new QLineEdit(window.widget())) {
        widget_->setFrame(false);
        // Only what the user types is a change of the user's; our own setText is not.
        QObject::connect(widget_.data(), &QLineEdit::textEdited, [this](const QString& text) {
            if (live()) toModel([&] { model_.userTyped(fromQt(text)); }, model_.name());
        });
    }
    // Each property is written only when it differs, because setText on an unchanged text would
    // still move the cursor to the end and clear the undo history while the user types.
    void apply() override {
        EditBox::State s = model_.snapshot();
        QString text = toQt(s.text);
        if (widget_->text() != text) widget_->setText(text);
        QLineEdit::EchoMode echo = s.password ? QLineEdit::Password : QLineEdit::Normal;
        if (widget_->echoMode() != echo) widget_->setEchoMode(echo);
        widget_->setReadOnly(s.readOnly);
        setTextColour(widget_, QPalette::Text, s.colour);
    }
};

// The multi-line form: long text wraps at the box's width and scrolls down.
class MultiLineEditView final : public EditView<QPlainTextEdit> {
public:
    MultiLineEditView(QtWindowView& window, EditBox& model)
        : EditView(window, model, new QPlainTextEdit(window.widget())) {
        widget_->setFrameShape(QFrame::NoFrame);
        widget_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // The text breaks at word boundaries, and a word longer than a line breaks anywhere.
        widget_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        widget_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The signals are blocked while apply() writes, so this is the user's typing alone.
        QObject::connect(widget_.data(), &QPlainTextEdit::textChanged, [this] {
            if (live()) toModel([this] { model_.userTyped(fromQt(widget_->toPlainText())); }, model_.name());
        });
    }
    void apply() override {
        EditBox::State s = model_.snapshot();
        QString text = toQt(s.text);
        // The text is compared first, because setPlainText replaces the whole document and loses
        // the cursor and undo history even when the text is the same.
        if (widget_->toPlainText() != text) widget_->setPlainText(text);
        widget_->setReadOnly(s.readOnly);
        setTextColour(widget_, QPalette::Text, s.colour);
    }
};

// One view serves both check boxes and radio buttons: Kind picks the model type and Widget the Qt
// button class.
template <ControlKind Kind, class Widget>
class CheckView final : public TypedView<Checkable<Kind>, Widget> {
    using Base = TypedView<Checkable<Kind>, Widget>;

public:
    CheckView(QtWindowView& window, Checkable<Kind>& model) : Base(window, model, new Widget(window.widget())) {
        // Radio groups are the handlers' business, as in the model.
        this->widget_->setAutoExclusive(false);
        // The box stands out from the dark panels it sits on: a lighter square,
        // its outline (the style's window colour, darkened) lighter still.
        QPalette p = this->widget_->palette();
        p.setColor(QPalette::Base, QColor(60, 68, 90));
        p.setColor(QPalette::Window, QColor(190, 198, 216));
        this->widget_->setPalette(p);
        // clicked comes from the user's clicks and not from setChecked in apply(), so only user
        // input reaches the model's click().
        QObject::connect(this->widget_.data(), &QAbstractButton::clicked, [this] {
            if (this->live()) toModel([this] { this->model_.click(); }, this->model_.name());
        });
    }
    void apply() override {
        CheckState s = this->model_.snapshot();
        QString caption = toQt(s.caption);
        if (this->widget_->text() != caption) this->widget_->setText(caption);
        this->widget_->setChecked(s.checked);
    }
};

class ComboBoxView final : public TypedView<ComboBox, QComboBox> {
public:
    ComboBoxView(QtWindowView& window, ComboBox& model) : TypedView(window, model, new QComboBox(window.widget())) {
        // The box is editable, but NoInsert keeps Enter from adding the typed text as an item, so
        // the items come from the model alone.
        widget_->setEditable(true);
        widget_->setInsertPolicy(QComboBox::NoInsert);
        // activated fires for the user's choice and not for setCurrentIndex; Qt's index, 0 for the
        // first item, goes to the model as it is.
        QObject::connect(widget_.data(), &QComboBox::activated, [this](int index) {
            if (live()) toModel([&] { model_.userSelected(index); }, model_.name());
        });
        // Typing in the edit field reports the text, while setEditText in apply() does not emit
        // textEdited.
        QObject::connect(widget_->lineEdit(), &QLineEdit::textEdited, [this](const QString& text) {
            if (live()) toModel([&] { model_.userTyped(fromQt(text)); }, model_.name());
        });
    }
    void apply() override {
        ComboBox::State s = model_.snapshot();
        // The items are rebuilt only when the list changed, since clear() also resets the current
        // index.
        if (s.items != items_) {
            widget_->clear();
            for (const ComboItem& item : s.items) widget_->addItem(toQt(item.text));
            items_ = s.items;
        }
        // The selection is set before the text because, in an editable box, setCurrentIndex writes
        // the item's text into the edit field, and the model's own text must win.
        if (widget_->currentIndex() != s.selection) widget_->setCurrentIndex(s.selection);
        QString text = toQt(s.text);
        if (widget_->currentText() != text) widget_->setEditText(text);
    }

private:
    // The items last shown, compared with each snapshot to skip a rebuild.
    std::vector<ComboItem> items_;
};

}  // namespace

// The form is chosen once, from multiLine() when the view is made.
ViewPtr makeEditBoxView(QtWindowView& w, EditBox& c) {
    if (c.multiLine()) return std::make_unique<MultiLineEditView>(w, c);
    return std::make_unique<EditBoxView>(w, c);
}
ViewPtr makeCheckBoxView(QtWindowView& w, CheckBox& c) {
    return std::make_unique<CheckView<ControlKind::CheckBox, QCheckBox>>(w, c);
}
ViewPtr makeRadioButtonView(QtWindowView& w, RadioButton& c) {
    return std::make_unique<CheckView<ControlKind::RadioButton, QRadioButton>>(w, c);
}
ViewPtr makeComboBoxView(QtWindowView& w, ComboBox& c) { return std::make_unique<ComboBoxView>(w, c); }

}  // namespace vd::ui
