// The view of each control kind.
#pragma once

#include "platform/ui/controls.h"

#include <memory>

namespace vd::ui {

class QtControlView;
class QtWindowView;

using ViewPtr = std::unique_ptr<QtControlView>;

// Each maker builds the view of one control on the window's widget and hands ownership to the
// caller; the view keeps working on the control it was given.
ViewPtr makeLabelView(QtWindowView& window, Label& control);
ViewPtr makeButtonView(QtWindowView& window, Button& control);
ViewPtr makePictureBoxView(QtWindowView& window, PictureBox& control);
ViewPtr makeShapeBoxView(QtWindowView& window, ShapeBox& control);
ViewPtr makeGroupBoxView(QtWindowView& window, GroupBox& control);

// The edit box maker picks its single-line or multi-line form from the control, and check boxes
// and radio buttons share one view template.
ViewPtr makeEditBoxView(QtWindowView& window, EditBox& control);
ViewPtr makeCheckBoxView(QtWindowView& window, CheckBox& control);
ViewPtr makeRadioButtonView(QtWindowView& window, RadioButton& control);
ViewPtr makeComboBoxView(QtWindowView& window, ComboBox& control);

// List boxes and column lists use Qt item widgets; icon and tree lists draw by hand on a canvas
// that scrolls up and down.
ViewPtr makeListBoxView(QtWindowView& window, ListBox& control);
ViewPtr makeListViewView(QtWindowView& window, ListView& control);
ViewPtr makeIconListView(QtWindowView& window, IconList& control);
ViewPtr makeTreeListView(QtWindowView& window, TreeList& control);

ViewPtr makeTabControlView(QtWindowView& window, TabControl& control);
ViewPtr makeProgressBarView(QtWindowView& window, ProgressBar& control);
ViewPtr makeSliderView(QtWindowView& window, Slider& control);
ViewPtr makeScrollBarView(QtWindowView& window, ScrollBar& control);
ViewPtr makeDrawingBoardView(QtWindowView& window, DrawingBoard& control);

}  // namespace vd::ui
