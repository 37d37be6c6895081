// Edit boxes, check boxes, radio buttons and combo boxes.
#pragma once

#include "platform/ui/controls/basic_control.h"

#include <functional>
#include <string>
#include <vector>

namespace vd::ui {

// The control's state lives in BasicControl and is reached only through its read and write calls,
// as every getter and setter below does with a lambda over one field.
struct EditBoxState {
    std::string text;
    Colour colour = kSkinTextColour;
    bool password = false;   // shows a mask instead of the text
    bool multiLine = false;  // wraps long text over several lines; chosen before the window has its view
    bool readOnly = false;   // shows the text without letting the user change it
};

// Each getter returns a copy of one field taken inside read, and each setter moves its value in
// inside write. The handlers are plain members outside that state, so setting them goes through no
// read or write.
class EditBox : public BasicControl<EditBox, EditBoxState, ControlKind::EditBox> {
public:
    EditBox(Window& w, std::string name, Rect r, std::string text = {})
        : BasicControl(w, std::move(name), r, {std::move(text)}) {}
    std::string text() const {
        return read([](const State& s) { return s.text; });
    }
    void setText(std::string t) {
        write([&](State& s) { s.text = std::move(t); });
    }
    Colour colour() const {
        return read([](const State& s) { return s.colour; });
    }
    void setColour(Colour c) {
        write([&](State& s) { s.colour = c; });
    }
    bool password() const {
        return read([](const State& s) { return s.password; });
    }
    void setPassword(bool on) {
        write([&](State& s) { s.password = on; });
    }
    bool multiLine() const {
        return read([](const State& s) { return s.multiLine; });
    }
    void setMultiLine(bool on) {
        write([&](State& s) { s.multiLine = on; });
    }
    bool readOnly() const {
        return read([](const State& s) { return s.readOnly; });
    }
    void setReadOnly(bool on) {
        write([&](State& s) { s.readOnly = on; });
    }

    std::function<void()> onFocusIn;
    std::function<void()> onFocusOut;
    std::function<void()> onTextChanged;
    std::function<void(int keyCode)> onKey;  // 13 Enter, 38 up, 40 down

    // What the user does; UI thread.
    void userTyped(std::string text) {
        // The text is stored before onTextChanged runs, so a handler that calls text() already
        // sees what the user typed.
        setText(std::move(text));
        if (onTextChanged) onTextChanged();
    }
    void focusIn() {
        if (onFocusIn) onFocusIn();
    }
    void focusOut() {
        if (onFocusOut) onFocusOut();
    }
    void key(int code) {
        if (onKey) onKey(code);
    }
    // Only the four callbacks are copied; the text, colour and flags of this box stay as they are.
    void copyHandlersFrom(const EditBox& o) {
        onFocusIn = o.onFocusIn;
        onFocusOut = o.onFocusOut;
        onTextChanged = o.onTextChanged;
        onKey = o.onKey;
    }
};

// The caption is given only at construction, and no member below changes it.
struct CheckState {
    std::string caption;
    bool checked = false;
};

// A check box; a radio button is the same with its group's exclusivity left to the handlers.
template <ControlKind Kind>
class Checkable : public BasicControl<Checkable<Kind>, CheckState, Kind> {
    using Base = BasicControl<Checkable<Kind>, CheckState, Kind>;

public:
    Checkable(Window& w, std::string name, Rect r, std::string caption = {})
        : Base(w, std::move(name), r, {std::move(caption)}) {}
    std::string caption() const {
        return this->read([](const CheckState& s) { return s.caption; });
    }
    bool checked() const {
        return this->read([](const CheckState& s) { return s.checked; });
    }
    void setChecked(bool on) {
        this->write([&](CheckState& s) { s.checked = on; });
    }

    std::function<void()> onClick;
    void click() {
        // A radio button's click always leaves it checked, and clearing the others in its group is
        // up to onClick. A check box flips, so a checked box becomes unchecked.
        setChecked(Kind == ControlKind::RadioButton ? true : !checked());
        if (onClick) onClick();
    }
    void copyHandlersFrom(const Checkable& o) { onClick = o.onClick; }
};
using CheckBox = Checkable<ControlKind::CheckBox>;
using RadioButton = Checkable<ControlKind::RadioButton>;

// The number in data travels with the text for the caller's own use; the defaulted equality
// compares both.
struct ComboItem {
    std::string text;
    long long data = 0;
    bool operator==(const ComboItem&) const = default;
};

struct ComboBoxState {
    std::vector<ComboItem> items;
    int selection = -1;  // 0-based, -1 none
    std::string text;    // the editable text
};

class ComboBox : public BasicControl<ComboBox, ComboBoxState, ControlKind::ComboBox> {
public:
    using BasicControl::BasicControl;
    void addItem(std::string text, long long data = 0) {
        write([&](State& s) { s.items.push_back({std::move(text), data}); });
    }
    void clear() {
        // Clearing drops the selection to -1 but leaves the edit text as it was.
        write([](State& s) {
            s.items.clear();
            s.selection = -1;
        });
    }
    std::vector<ComboItem> items() const {
        return read([](const State& s) { return s.items; });
    }
    int selection() const {
        return read([](const State& s) { return s.selection; });
    }
    void setSelection(int index) {
        write([&](State& s) {
            // An index outside the items, e.g. 3 with three items, gives -1 and keeps the edit
            // text. A valid index copies that item's text into the edit text.
            s.selection = index >= 0 && index < static_cast<int>(s.items.size()) ? index : -1;
            if (s.selection >= 0) s.text = s.items[s.selection].text;
        });
    }
    std::string text() const {
        return read([](const State& s) { return s.text; });
    }
    // The selection is not touched, so it can stay on an item whose text differs from the edit
    // text.
    void setText(std::string t) {
        write([&](State& s) { s.text = std::move(t); });
    }

    std::function<void()> onSelectionChanged;
    // What the user types into the edit part.
    std::function<void()> onTextChanged;
    void userSelected(int index) {
        setSelection(index);
        // The handler runs even when the index was out of range and the selection fell to -1.
        if (onSelectionChanged) onSelectionChanged();
    }
    void userTyped(std::string t) {
        setText(std::move(t));
        if (onTextChanged) onTextChanged();
    }
    void copyHandlersFrom(const ComboBox& o) {
        onSelectionChanged = o.onSelectionChanged;
        onTextChanged = o.onTextChanged;
    }
};

}  // namespace vd::ui
