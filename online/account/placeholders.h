// Edit boxes that show a hint while empty. The hint is the box's content, in
// grey, until the box gets the focus; it is never taken for what the user typed.
#pragma once

#include <string>

namespace vd::ui {
class EditBox;
}

namespace vd::online {

// Binds the focus rule; a masked box shows its hint in clear and masks what is typed.
void bindPlaceholder(ui::EditBox& edit, const std::string& hint, bool masked = false);
// What the user typed: the empty text while the box shows its hint.
std::string typedText(const ui::EditBox& edit, const std::string& hint);
// Shows the text as typed content (normal colour, masked where the box masks).
void showTyped(ui::EditBox& edit, const std::string& text, bool masked = false);

}  // namespace vd::online
