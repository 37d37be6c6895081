// The tree list: rows in display order, each row's cells drawn at their
// column's place inside the row; group rows are drawn as headers.
#include "platform/ui/qt/control_view.h"
#include "platform/ui/qt/qt_convert.h"
#include "platform/ui/qt/views/canvas_view.h"
#include "platform/ui/qt/views/control_views.h"
#include "platform/ui/qt/views/fitted_text.h"
#include "platform/ui/qt/window_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vd::ui {
namespace {

class TreeCanvas final : public CutTextCanvas {
public:
    TreeList::State state;

    int rowHeight() const {
        int height = 0;
        for (const TreeColumn& c : state.columns) height = std::max(height, c.rect.top + c.rect.height);
        return height > 0 ? height : 20;
    }
    int contentHeight() const { return static_cast<int>(state.rows.size()) * rowHeight(); }
    // The row at a height, from 1; 0 below the last row.
    int rowAt(int y) const {
        int row = y / rowHeight() + 1;
        return y >= 0 && row <= static_cast<int>(state.rows.size()) ? row : 0;
    }
    // The column id of the element hit in a row: the topmost element showing
    // something there, else the topmost element at all; 0 for none.
    int columnAt(int row, QPoint p) const {
        const TreeRow& r = state.rows[row - 1];
        QPoint inRow(p.x(), p.y() - (row - 1) * rowHeight());
        int count = static_cast<int>(state.columns.size());
        for (int id = count; id >= 1; --id) {
            auto cell = r.cells.find(id);
            bool shows = cell != r.cells.end() && (!cell->second.text.empty() || cell->second.icon != 0);
            if (shows && toQt(state.columns[id - 1].rect).contains(inRow)) return id;
        }
        for (int id = count; id >= 1; --id)
            if (toQt(state.columns[id - 1].rect).contains(inRow)) return id;
        return 0;
    }

    // The whole text of a cell at a point whose text is cut; empty for none.
    QString cutTextAt(QPoint p) const override {
        int row = rowAt(p.y());
        int id = row ? columnAt(row, p) : 0;
        if (id == 0 || state.columns[id - 1].picture) return {};
        auto cell = state.rows[row - 1].cells.find(id);
        if (cell == state.rows[row - 1].cells.end()) return {};
        QString text = toQt(cell->second.text);
        return fitLine(text, rowFont(state.rows[row - 1]), state.columns[id - 1].rect.width).cut ? text : QString();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        int height = rowHeight();
        for (int i = 0; i < static_cast<int>(state.rows.size()); ++i) {
            const TreeRow& row = state.rows[i];
            QRect rowRect(0, i * height, width(), height);
            // Flag 1 is the row's selection mark; the other two flags draw nothing here.
            if (row.flags[0]) painter.fillRect(rowRect, palette().color(QPalette::Highlight));
            else if (row.group) painter.fillRect(rowRect, palette().color(QPalette::Button));
            painter.setPen(palette().color(row.flags[0] ? QPalette::HighlightedText : QPalette::Text));
            painter.setFont(rowFont(row));
            for (const auto& [id, cell] : row.cells) {
                if (id < 1 || id > static_cast<int>(state.columns.size())) continue;
                const TreeColumn& column = state.columns[id - 1];
                QRect r = toQt(column.rect).translated(0, rowRect.top());
                if (column.picture) {
                    Picture p = state.images ? state.images->at(cell.icon) : Picture();
                    if (!p.empty()) painter.drawImage(r, p.image());
                } else {
                    QString text = fitLine(toQt(cell.text), painter.font(), r.width()).shown;
                    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
                }
            }
        }
    }

private:
    QFont rowFont(const TreeRow& row) const {
        QFont f = font();
        f.setBold(row.group);
        return f;
    }
};

class TreeListView final : public CanvasView<TreeList, TreeCanvas> {
public:
    TreeListView(QtWindowView& window, TreeList& model) : CanvasView(window, model) {
        canvas_->setMouseTracking(true);
        hook(canvas_, [this](QEvent* e) {
            if (!live()) return false;
            if (e->type() == QEvent::MouseButtonPress) {
                auto* mouse = static_cast<QMouseEvent*>(e);
                if (mouse->button() == Qt::LeftButton) select(canvas_->rowAt(mouse->position().toPoint().y()));
            } else if (e->type() == QEvent::MouseButtonRelease) {
                auto* mouse = static_cast<QMouseEvent*>(e);
                if (mouse->button() != Qt::LeftButton) return false;
                QPoint at = mouse->position().toPoint();
                int row = canvas_->rowAt(at.y());
                model_.clickCell(row, row ? canvas_->columnAt(row, at) : 0);
            } else if (e->type() == QEvent::MouseMove) {
                int row = canvas_->rowAt(static_cast<QMouseEvent*>(e)->position().toPoint().y());
                if (row && row != hovered_) model_.hover(row);
                hovered_ = row;
            } else if (e->type() == QEvent::Leave) {
                hovered_ = 0;
            }
            return false;
        });
    }

private:
    // The selection moves to the row pressed: the row that loses it and the row
    // that gains it each get a row event (part 0); what the handler flips is drawn.
    void select(int row) {
        if (row == 0) return;
        for (int r = 1, rows = model_.rowCount(); r <= rows; ++r)
            if (r != row && model_.flag(r, 1)) model_.rowEvent(r, 0);
        if (!model_.flag(row, 1)) model_.rowEvent(row, 0);
    }

    int hovered_ = 0;
};

}  // namespace

ViewPtr makeTreeListView(QtWindowView& w, TreeList& c) { return std::make_unique<TreeListView>(w, c); }

}  // namespace vd::ui
