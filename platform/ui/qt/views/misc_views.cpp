// Tab controls, progress bars, sliders, scroll bars and drawing boards.
#include "platform/ui/qt/control_view.h"
#include "platform/ui/qt/qt_convert.h"
#include "platform/ui/qt/views/control_views.h"
#include "platform/ui/qt/window_view.h"

#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>

namespace vd::ui {
namespace {

// A tab bar over full-size pages. A control placed on a page counts its
// position from the tab control's top-left corner, header included, so each
// page covers the whole control and the bar lies on top of it.
class TabFrame final : public QWidget {
public:
    explicit TabFrame(QWidget* parent) : QWidget(parent), bar(new QTabBar(this)) { bar->setDrawBase(true); }

    // Pages are only ever added: a page holds other controls' widgets.
    void setPageCount(int count) {
        while (static_cast<int>(pages.size()) < count) pages.push_back(new QWidget(this));
        layOut();
    }
    void showPage(int page) {
        for (int i = 0; i < static_cast<int>(pages.size()); ++i) pages[i]->setVisible(i + 1 == page);
    }
    void setHeaderHeight(int height) {
        if (headerHeight == height) return;
        headerHeight = height;
        bar->setStyleSheet(QStringLiteral("QTabBar::tab { height: %1px; }").arg(std::max(height - 4, 1)));
        layOut();
    }

    QTabBar* bar;
    std::vector<QWidget*> pages;
    int headerHeight = 0;

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        layOut();
    }

private:
    void layOut() {
        for (QWidget* page : pages) page->setGeometry(rect());
        bar->setGeometry(0, 0, width(), headerHeight);
        bar->raise();
    }
};

class TabControlView final : public TypedView<TabControl, TabFrame> {
public:
    TabControlView(QtWindowView& window, TabControl& model) : TypedView(window, model, new TabFrame(window.widget())) {
        // Pages exist from the start, so that controls placed on them find them before the first refresh.
        widget_->setPageCount(model_.pageCount());
        QObject::connect(widget_->bar, &QTabBar::currentChanged, [this](int index) {
            if (!live() || index < 0) return;
            toModel([&] { model_.userChose(index + 1); }, model_.name());
            widget_->showPage(model_.current());
        });
    }
    QWidget* container(int page) const override {
        return page >= 1 && page <= static_cast<int>(widget_->pages.size()) ? widget_->pages[page - 1] : nullptr;
    }
    void apply() override {
        TabControl::State s = model_.snapshot();
        QTabBar* bar = widget_->bar;
        int count = static_cast<int>(s.captions.size());
        while (bar->count() > count) bar->removeTab(bar->count() - 1);
        for (int i = 0; i < count; ++i) {
            if (i >= bar->count()) bar->addTab(toQt(s.captions[i]));
            else if (bar->tabText(i) != toQt(s.captions[i])) bar->setTabText(i, toQt(s.captions[i]));
        }
        widget_->setPageCount(count);
        widget_->setHeaderHeight(s.headerHeight);
        if (bar->currentIndex() != s.current - 1) bar->setCurrentIndex(s.current - 1);
        widget_->showPage(s.current);
    }
};

template <ControlKind Kind, class Widget>
class RangeView final : public TypedView<RangeControl<Kind>, Widget> {
    using Base = TypedView<RangeControl<Kind>, Widget>;

public:
    RangeView(QtWindowView& window, RangeControl<Kind>& model) : Base(window, model, new Widget(window.widget())) {
        if constexpr (std::is_base_of_v<QAbstractSlider, Widget>) {
            QObject::connect(this->widget_.data(), &QAbstractSlider::valueChanged, [this](int value) {
                if (this->live()) toModel([&] { this->model_.userMoved(value); }, this->model_.name());
            });
        } else {
            this->widget_->setTextVisible(false);
        }
    }
    void apply() override {
        RangeState s = this->model_.snapshot();
        if constexpr (std::is_base_of_v<QAbstractSlider, Widget>) {
            Rect r = this->model_.rect();
            this->widget_->setOrientation(r.height > r.width ? Qt::Vertical : Qt::Horizontal);
        }
        this->widget_->setRange(s.minimum, s.maximum);
        this->widget_->setValue(s.position);
    }
};

class BoardWidget final : public QWidget {
public:
    // The board covers the widget with opaque pixels: nothing behind it is painted first.
    explicit BoardWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    QImage image;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, image);
    }
};

class DrawingBoardView final : public TypedView<DrawingBoard, BoardWidget> {
public:
    DrawingBoardView(QtWindowView& window, DrawingBoard& model)
        : TypedView(window, model, new BoardWidget(window.widget())) {}
    // A board is a panel too: controls placed on it show and hide with it.
    QWidget* container(int) const override { return widget_.data(); }
    void apply() override {
        widget_->image = model_.image();  // shared: the board draws its next picture in another buffer
        // Painted on the loop's next pass with whatever else changed: a painting
        // forced here waits each frame for the X server to answer before it draws.
        widget_->update();
    }
};

}  // namespace

ViewPtr makeTabControlView(QtWindowView& w, TabControl& c) { return std::make_unique<TabControlView>(w, c); }
ViewPtr makeProgressBarView(QtWindowView& w, ProgressBar& c) {
    return std::make_unique<RangeView<ControlKind::ProgressBar, QProgressBar>>(w, c);
}
ViewPtr makeSliderView(QtWindowView& w, Slider& c) {
    return std::make_unique<RangeView<ControlKind::Slider, QSlider>>(w, c);
}
ViewPtr makeScrollBarView(QtWindowView& w, ScrollBar& c) {
    return std::make_unique<RangeView<ControlKind::ScrollBar, QScrollBar>>(w, c);
}
ViewPtr makeDrawingBoardView(QtWindowView& w, DrawingBoard& c) { return std::make_unique<DrawingBoardView>(w, c); }

}  // namespace vd::ui
