// Labels, buttons, picture boxes, the click overlay and group boxes.
#pragma once

#include "platform/ui/controls/basic_control.h"

#include <functional>
#include <string>
#include <utility>

namespace vd::ui {

struct LabelState {
    std::string text;
    Colour colour = kSkinTextColour;
};

// A label; the transparent labels of the forms are labels too.
class Label : public BasicControl<Label, LabelState, ControlKind::Label> {
public:
    Label(Window& w, std::string name, Rect r, std::string text = {})
        : BasicControl(w, std::move(name), r, {std::move(text)}) {}
    std::string text() const {
        return read([](const State& s) { return s.text; });
    }
    // Writing what the label shows already leaves its view alone: a timer that
    // writes the same figures every second costs no layout and no painting.
    void setText(std::string text) {
        bool differs = writeQuietly([&](State& s) {
            if (s.text == text) return false;
            s.text = std::move(text);
            return true;
        });
        if (differs) changed();
    }
    Colour colour() const {
        return read([](const State& s) { return s.colour; });
    }
    void setColour(Colour c) {
        bool differs = writeQuietly([&](State& s) { return std::exchange(s.colour, c) != c; });
        if (differs) changed();
    }

    std::function<void()> onClick;
    void click() {
        if (onClick) onClick();
    }
    void copyHandlersFrom(const Label& o) { onClick = o.onClick; }
};

struct ButtonState {
    std::string caption;
    Picture normal;
    Picture hovered;
    Picture pressed;
    Picture disabled;  // shown while the button is disabled, when it has one
};

// A skinned button or a picture button: a caption and a picture per state.
class Button : public BasicControl<Button, ButtonState, ControlKind::Button> {
public:
    Button(Window& w, std::string name, Rect r, std::string caption = {})
        : BasicControl(w, std::move(name), r, {std::move(caption)}) {}
    std::string caption() const {
        return read([](const State& s) { return s.caption; });
    }
    void setCaption(std::string c) {
        write([&](State& s) { s.caption = std::move(c); });
    }
    Picture picture() const {
        return read([](const State& s) { return s.normal; });
    }
    void setPicture(Picture p) {
        write([&](State& s) { s.normal = std::move(p); });
    }
    void setHoverPicture(Picture p) {
        write([&](State& s) { s.hovered = std::move(p); });
    }
    void setPressedPicture(Picture p) {
        write([&](State& s) { s.pressed = std::move(p); });
    }
    Picture disabledPicture() const {
        return read([](const State& s) { return s.disabled; });
    }
    void setDisabledPicture(Picture p) {
        write([&](State& s) { s.disabled = std::move(p); });
    }

    std::function<void()> onClick;
    void click() {
        if (onClick && enabled()) onClick();
    }
    void copyHandlersFrom(const Button& o) { onClick = o.onClick; }
};

struct PictureBoxState {
    Picture picture;
    Picture background;
};

class PictureBox : public BasicControl<PictureBox, PictureBoxState, ControlKind::PictureBox> {
public:
    using BasicControl::BasicControl;
    Picture picture() const {
        return read([](const State& s) { return s.picture; });
    }
    void setPicture(Picture p) {
        write([&](State& s) { s.picture = std::move(p); });
    }
    Picture background() const {
        return read([](const State& s) { return s.background; });
    }
    void setBackground(Picture p) {
        write([&](State& s) { s.background = std::move(p); });
    }

    std::function<void()> onClick;
    void click() {
        if (onClick) onClick();
    }
    void copyHandlersFrom(const PictureBox& o) { onClick = o.onClick; }
};

struct ShapeBoxState {
    bool passThrough = true;  // clicks reach the controls below
};

// An invisible box over a window; while pass-through is off it takes the clicks.
class ShapeBox : public BasicControl<ShapeBox, ShapeBoxState, ControlKind::ShapeBox> {
public:
    using BasicControl::BasicControl;
    bool passThrough() const {
        return read([](const State& s) { return s.passThrough; });
    }
    void setPassThrough(bool on) {
        write([&](State& s) { s.passThrough = on; });
    }

    std::function<void()> onClick;
    void click() {
        if (onClick) onClick();
    }
    void copyHandlersFrom(const ShapeBox& o) { onClick = o.onClick; }
};

struct GroupBoxState {
    std::string caption;
};

class GroupBox : public BasicControl<GroupBox, GroupBoxState, ControlKind::GroupBox> {
public:
    GroupBox(Window& w, std::string name, Rect r, std::string caption = {})
        : BasicControl(w, std::move(name), r, {std::move(caption)}) {}
    std::string caption() const {
        return read([](const State& s) { return s.caption; });
    }
    void setCaption(std::string c) {
        write([&](State& s) { s.caption = std::move(c); });
    }
};

}  // namespace vd::ui
