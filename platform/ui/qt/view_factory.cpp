#include "platform/ui/qt/view_factory.h"

#include "platform/ui/qt/control_view.h"
#include "platform/ui/qt/views/control_views.h"
#include "platform/ui/qt/window_view.h"

#include <map>

namespace vd::ui {
namespace {

template <class Model>
ViewPtr make(QtWindowView& window, Control& control, ViewPtr (*maker)(QtWindowView&, Model&)) {
    auto* model = dynamic_cast<Model*>(&control);
    return model ? maker(window, *model) : nullptr;
}

// The views of windows, by window; the UI thread's alone. Never destroyed: a
// widget must not outlive the application, so the programs detach every view
// before it goes (detachAllViews), never at exit.
std::map<Window*, std::unique_ptr<QtWindowView>>& windowViews() {
    static auto& views = *new std::map<Window*, std::unique_ptr<QtWindowView>>;
    return views;
}

}  // namespace

ViewPtr makeControlView(QtWindowView& window, Control& control) {
    switch (control.kind()) {
    case ControlKind::Label: return make(window, control, &makeLabelView);
    case ControlKind::Button: return make(window, control, &makeButtonView);
    case ControlKind::PictureBox: return make(window, control, &makePictureBoxView);
    case ControlKind::ShapeBox: return make(window, control, &makeShapeBoxView);
    case ControlKind::GroupBox: return make(window, control, &makeGroupBoxView);
    case ControlKind::EditBox: return make(window, control, &makeEditBoxView);
    case ControlKind::CheckBox: return make(window, control, &makeCheckBoxView);
    case ControlKind::RadioButton: return make(window, control, &makeRadioButtonView);
    case ControlKind::ComboBox: return make(window, control, &makeComboBoxView);
    case ControlKind::ListBox: return make(window, control, &makeListBoxView);
    case ControlKind::ListView: return make(window, control, &makeListViewView);
    case ControlKind::IconList: return make(window, control, &makeIconListView);
    case ControlKind::TreeList: return make(window, control, &makeTreeListView);
    case ControlKind::TabControl: return make(window, control, &makeTabControlView);
    case ControlKind::ProgressBar: return make(window, control, &makeProgressBarView);
    case ControlKind::Slider: return make(window, control, &makeSliderView);
    case ControlKind::ScrollBar: return make(window, control, &makeScrollBarView);
    case ControlKind::DrawingBoard: return make(window, control, &makeDrawingBoardView);
    case ControlKind::PictureButton:  // no model class of its own: a Button with pictures
    case ControlKind::Timer: return nullptr;
    }
    return nullptr;
}

void attachView(Window& window) {
    auto& views = windowViews();
    if (views.count(&window) || window.view()) return;
    views.emplace(&window, std::make_unique<QtWindowView>(window));
}

void detachView(Window& window) { windowViews().erase(&window); }

void detachAllViews() {
    auto& views = windowViews();
    // One at a time: a view going may run code that looks the others up.
    while (!views.empty()) {
        auto view = std::move(views.begin()->second);
        views.erase(views.begin());
        view.reset();
    }
}

QWidget* widgetOf(const Control& control) {
    auto* view = dynamic_cast<QtControlView*>(control.view());
    return view ? view->widget() : nullptr;
}

}  // namespace vd::ui
