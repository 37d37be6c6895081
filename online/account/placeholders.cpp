/*
 * Hints live in the edit box itself and are told apart by colour: focus in clears a grey hint and
 * masks where asked, and focus out puts the hint back, unmasked, into an empty box.
 */
#include "online/account/placeholders.h"

#include "platform/ui/controls/input_controls.h"

namespace vd::online {
namespace {
constexpr ui::Colour kHintColour = 0xC0C0C0;
}

void bindPlaceholder(ui::EditBox& edit, const std::string& hint, bool masked) {
    edit.setColour(kHintColour);
    edit.setPassword(false);
    edit.onFocusIn = [&edit, hint, masked] {
        if (edit.text() != hint) return;
        edit.setText("");
        edit.setColour(ui::kSkinTextColour);
        edit.setPassword(masked);
    };
    edit.onFocusOut = [&edit, hint] {
        if (!edit.text().empty()) return;
        edit.setColour(kHintColour);
        edit.setPassword(false);
        edit.setText(hint);
    };
}

std::string typedText(const ui::EditBox& edit, const std::string& hint) {
    std::string text = edit.text();
    // Text equal to the hint but in the skin colour was typed by the user, so it is kept.
    return text == hint && edit.colour() == kHintColour ? std::string() : text;
}

void showTyped(ui::EditBox& edit, const std::string& text, bool masked) {
    edit.setColour(ui::kSkinTextColour);
    edit.setPassword(masked);
    edit.setText(text);
}

}  // namespace vd::online
