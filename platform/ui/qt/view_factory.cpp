#include "platform/ui/qt/view_factory.h"

#include "platform/ui/qt/control_view.h"
#include "platform/ui/qt/views/control_views.h"
#include "platform/ui/qt/window_view.h"

#include "platform/ui/loop.h"

#include <chrono>
#include <future>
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

// Stands in for the view of a window until the window needs one, then makes it.
// It stays in place, out of the window's hands, until the view is detached.
class PendingWindowView final : public WindowView {
public:
    explicit PendingWindowView(Window& window) : window_(window) {}
    void refresh() override {
        if (window_.destroyed()) return;
        if (window_.visible() || window_.hasTrayIcon() || !window_.presentedFrame().isNull()) make();
    }
    void controlAdded(Control&) override {}  // the view, once made, takes every control the window has then
    void showing() override { make(); }
    QImage capture() override {
        if (loop().isUiThread()) {
            WindowView* view = make();
            return view ? view->capture() : QImage();
        }
        auto made = std::make_shared<std::promise<void>>();
        std::future<void> done = made->get_future();
        loop().post([this, made, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.expired()) make();
            made->set_value();
        });
        if (done.wait_for(std::chrono::seconds(1)) != std::future_status::ready) return {};
        WindowView* view = window_.view();
        return view && view != this ? view->capture() : QImage();
    }

private:
    WindowView* make();

    Window& window_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // posted work skips a stand-in that is gone
};

std::map<Window*, std::unique_ptr<PendingWindowView>>& pendingViews() {
    static auto& views = *new std::map<Window*, std::unique_ptr<PendingWindowView>>;
    return views;
}

WindowView* PendingWindowView::make() {
    if (window_.view() == this) windowViews().emplace(&window_, std::make_unique<QtWindowView>(window_));
    WindowView* view = window_.view();
    return view == this ? nullptr : view;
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

void attachViewWhenShown(Window& window) {
    if (windowViews().count(&window) || window.view()) return;
    auto pending = std::make_unique<PendingWindowView>(window);
    PendingWindowView* stand = pending.get();
    pendingViews().emplace(&window, std::move(pending));
    window.setView(stand);  // already needed (shown, with a tray icon): made now
}

void detachView(Window& window) {
    windowViews().erase(&window);
    auto pending = pendingViews().find(&window);
    if (pending == pendingViews().end()) return;
    if (window.view() == pending->second.get()) window.setView(nullptr);
    pendingViews().erase(pending);
}

void detachAllViews() {
    for (auto& [window, pending] : pendingViews())
        if (window->view() == pending.get()) window->setView(nullptr);
    pendingViews().clear();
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
