// List boxes, list views with columns, and icon lists.
#include "platform/ui/qt/control_view.h"
#include "platform/ui/qt/key_codes.h"
#include "platform/ui/qt/qt_convert.h"
#include "platform/ui/qt/views/canvas_view.h"
#include "platform/ui/qt/views/control_views.h"
#include "platform/ui/qt/views/fitted_text.h"
#include "platform/ui/qt/window_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolTip>

#include <algorithm>
#include <map>
#include <tuple>

namespace vd::ui {
namespace {

QPixmap iconFrom(const ImageGroup* images, int number, int width = 0, int height = 0) {
    if (!images || number == 0) return QPixmap();
    QPixmap p = toPixmap(images->at(number));
    if (p.isNull() || width <= 0 || height <= 0) return p;
    return p.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Cells whose text is a little too wide for a narrow column (a speed such as
// "1234 KB") draw it slightly smaller; a text still too wide ends in "…", and
// a cut text shows whole as the tooltip.
// `indent` keeps the text and icon off the list's left edge; the selection
// still spans the whole row.
class FittingCellDelegate final : public QStyledItemDelegate {
public:
    explicit FittingCellDelegate(QObject* parent, int indent = 0) : QStyledItemDelegate(parent), indent_(indent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (indent_ == 0) return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem row = option;
        initStyleOption(&row, index);
        row.text.clear();
        row.icon = QIcon();
        row.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &row, painter, option.widget);
        // The content over it, its own band the same colour as the row's.
        QStyleOptionViewItem content = option;
        content.rect.adjust(indent_, 0, 0, 0);
        content.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, content, index);
    }
    bool helpEvent(QHelpEvent* e, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (e->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(e, view, option, index);
        QStyleOptionViewItem o = option;
        o.rect.adjust(indent_, 0, 0, 0);
        initStyleOption(&o, index);
        QString whole = index.data(Qt::DisplayRole).toString();
        if (QFontMetrics(o.font).horizontalAdvance(whole) > textRoom(o))
            QToolTip::showText(e->globalPos(), whole, view);
        else QToolTip::hideText();
        return true;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(o, index);
        if (o->rect.width() <= 0 || o->text.isEmpty()) return;
        int room = textRoom(*o);
        if (QFontMetrics(o->font).horizontalAdvance(o->text) <= room) return;
        QFont smaller = o->font;
        const double size = o->font.pointSizeF();
        for (double scale : {0.92, 0.85}) {
            if (size <= 0) break;
            smaller.setPointSizeF(size * scale);
            if (QFontMetrics(smaller).horizontalAdvance(o->text) <= room) {
                o->font = smaller;
                o->fontMetrics = QFontMetrics(smaller);
                return;
            }
        }
        o->textElideMode = Qt::ElideRight;  // the style cuts it with "…"
    }

private:
    // The width the style gives the text: the cell less its icon and the text's margins.
    static int textRoom(const QStyleOptionViewItem& o) {
        QStyle* style = o.widget ? o.widget->style() : QApplication::style();
        QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &o, o.widget);
        int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, o.widget) + 1;
        return text.width() - 2 * margin;
    }
    int indent_;
};

constexpr int kListBoxIndent = 6;  // the items' room from the list's left edge

class ListBoxView final : public TypedView<ListBox, QListWidget> {
public:
    ListBoxView(QtWindowView& window, ListBox& model) : TypedView(window, model, new QListWidget(window.widget())) {
        widget_->setUniformItemSizes(true);
        widget_->setItemDelegate(new FittingCellDelegate(widget_, kListBoxIndent));
        widget_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QObject::connect(widget_.data(), &QListWidget::itemClicked, [this](QListWidgetItem* item) {
            if (live()) toModel([&] { model_.choose(widget_->row(item) + 1); }, model_.name());
        });
        hook(widget_->viewport(), [this](QEvent* e) {
            if (e->type() != QEvent::MouseButtonPress || !live()) return false;
            auto* mouse = static_cast<QMouseEvent*>(e);
            if (mouse->button() != Qt::RightButton) return false;
            QListWidgetItem* item = widget_->itemAt(mouse->position().toPoint());
            model_.rightClick(item ? widget_->row(item) + 1 : 0);
            return true;
        });
        // The keys go to the handler, which moves the selection itself.
        hook(widget_, [this](QEvent* e) {
            if (e->type() != QEvent::KeyPress || !live() || !model_.onKey) return false;
            int code = windowsKeyCode(static_cast<QKeyEvent*>(e)->key());
            if (code == 0) return false;
            model_.key(code);
            return true;
        });
    }
    void apply() override {
        ListBox::State s = model_.snapshot();
        QSize itemSize(std::max(model_.rect().width, 1), std::max(s.itemHeight, 1));
        if (s.items != items_ || s.images != images_ || itemSize != itemSize_) {
            widget_->clear();
            for (const ListBoxItem& item : s.items) {
                auto* row = new QListWidgetItem(toQt(item.text), widget_);
                QPixmap icon = iconFrom(s.images, item.icon);
                if (!icon.isNull()) row->setIcon(QIcon(icon));
                row->setSizeHint(itemSize);
            }
            items_ = s.items;
            images_ = s.images;
            itemSize_ = itemSize;
        }
        if (s.selection == 0) {
            widget_->clearSelection();
            widget_->setCurrentRow(-1);
        } else if (widget_->currentRow() != s.selection - 1) {
            widget_->setCurrentRow(s.selection - 1);
        }
    }

private:
    std::vector<ListBoxItem> items_;
    const ImageGroup* images_ = nullptr;
    QSize itemSize_;
};

// Cells with a pixel of room each side of their text instead of three: the
// columns are narrow, and a time such as "00:00:00" should read whole in them.
class TightCellStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_FocusFrameHMargin) return 0;  // the cell's text margin is this plus one
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle* tightCellStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new TightCellStyle(QStringLiteral("Fusion"));  // the skin's style
        style->setParent(qApp);                                // goes with the application, after the widgets
    }
    return style;
}

class ListViewView final : public TypedView<ListView, QTableWidget> {
public:
    ListViewView(QtWindowView& window, ListView& model) : TypedView(window, model, new QTableWidget(window.widget())) {
        QTableWidget* t = widget_;
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setWordWrap(false);
        t->setStyle(tightCellStyle());
        t->setItemDelegate(new FittingCellDelegate(t));
        t->setTextElideMode(Qt::ElideRight);
        // No frame: columns whose widths add up to the list's fill it without a scroll bar.
        t->setFrameShape(QFrame::NoFrame);
        t->verticalHeader()->hide();
        t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        t->verticalHeader()->setMinimumSectionSize(1);
        t->horizontalHeader()->setHighlightSections(false);
        QObject::connect(t, &QTableWidget::cellClicked, [this](int row, int column) {
            if (live()) toModel([&] { model_.clickCell(row + 1, column + 1); }, model_.name());
        });
        // The arrow keys move Qt's current row: the model's selection follows it,
        // or the next refresh would put the old one back.
        QObject::connect(t, &QTableWidget::currentCellChanged, [this](int row, int, int, int) {
            if (live() && row >= 0 && model_.selection() != row + 1)
                toModel([&] { model_.userSelected(row + 1); }, model_.name());
        });
        QObject::connect(t, &QTableWidget::cellDoubleClicked, [this](int row, int column) {
            if (live()) toModel([&] { model_.doubleClickCell(row + 1, column + 1); }, model_.name());
        });
        // A right click selects the row under it, as a Windows list does, then reports the cell (0, 0 for none).
        hook(t->viewport(), [this](QEvent* e) {
            if (e->type() != QEvent::MouseButtonPress || !live()) return false;
            auto* mouse = static_cast<QMouseEvent*>(e);
            if (mouse->button() != Qt::RightButton) return false;
            QModelIndex at = widget_->indexAt(mouse->position().toPoint());
            int row = at.isValid() ? at.row() + 1 : 0;
            int column = at.isValid() ? at.column() + 1 : 0;
            if (row) model_.setSelection(row);
            model_.rightClick(row, column);
            return true;
        });
        hook(t, [this](QEvent* e) {
            if (e->type() != QEvent::KeyPress || !live()) return false;
            int code = windowsKeyCode(static_cast<QKeyEvent*>(e)->key());
            if (code) model_.key(code);
            return false;
        });
    }
    void apply() override {
        ListView::ViewState& s = taken_;
        model_.takeForView(everyRow_, s);
        everyRow_ = false;
        QTableWidget* t = widget_;
        bool redrawIcons = false;
        if (s.columns != columns_) {
            t->setColumnCount(static_cast<int>(s.columns.size()));
            for (int c = 0; c < t->columnCount(); ++c) {
                t->setHorizontalHeaderItem(c, new QTableWidgetItem(toQt(s.columns[c].header)));
                t->setColumnWidth(c, s.columns[c].width);
            }
            columns_ = s.columns;
            redrawIcons = true;
        }
        if (s.images != images_) {
            images_ = s.images;
            redrawIcons = true;
        }
        if (t->verticalHeader()->defaultSectionSize() != s.rowHeight)
            t->verticalHeader()->setDefaultSectionSize(s.rowHeight);
        if (t->rowCount() != static_cast<int>(s.rows.count)) t->setRowCount(static_cast<int>(s.rows.count));
        // Usually the few cells written since the last refresh.
        if (!s.rows.everything) {
            for (const ListRows::Change& change : s.rows.changes)
                if (static_cast<int>(change.column) < t->columnCount())
                    applyCell(static_cast<int>(change.row), static_cast<int>(change.column), change.cell, false);
            s.rows.changes.clear();  // here, not under the model's lock
        } else {
            // Every row, read from what was taken without the model's lock; a
            // change of shape meanwhile brings another refresh.
            const ListRows::Snapshot& rows = s.rows.rows;
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const ListRows::Row& row = rows[r];
                for (int c = 0; c < t->columnCount() && c < static_cast<int>(row.size()); ++c)
                    applyCell(static_cast<int>(r), c, row[c], redrawIcons);
            }
            model_.giveBackRowsForView(s);
        }
        if (s.selection == 0) t->clearSelection();
        else if (t->currentRow() != s.selection - 1 || t->selectedItems().isEmpty()) t->selectRow(s.selection - 1);
    }

private:
    void applyCell(int r, int c, const ListCell& cell, bool redrawIcon) {
        QTableWidgetItem* item = widget_->item(r, c);
        QString text = toQt(cell.text);
        if (!item) {
            // Filled before it goes in: each change of an item in the table repaints its cell.
            item = new QTableWidgetItem(text);
            item->setData(Qt::UserRole, 0);
            widget_->setItem(r, c, item);
        } else if (item->text() != text) {
            item->setText(text);
        }
        if (!redrawIcon && item->data(Qt::UserRole).toInt() == cell.icon) return;
        // An icon cell draws its icon at the column's icon size; other cells at the picture's own.
        const ListColumn& column = columns_[c];
        QPixmap icon =
            column.iconCell ? keptIcon(cell.icon, column.iconWidth, column.iconHeight) : keptIcon(cell.icon, 0, 0);
        item->setData(Qt::DecorationRole, icon.isNull() ? QVariant() : QVariant(icon));
        item->setData(Qt::UserRole, cell.icon);
    }

    // Rows mostly show the same few icons: each is converted and scaled once, not
    // once a cell. Kept by the picture's own key, so a group refilled in place
    // shows its new pictures.
    QPixmap keptIcon(int number, int width, int height) {
        if (!images_ || number == 0) return QPixmap();
        Picture picture = images_->at(number);
        if (picture.empty()) return QPixmap();
        const IconKey key{picture.image().cacheKey(), width, height};
        if (auto it = icons_.find(key); it != icons_.end()) return it->second;
        if (icons_.size() >= kKeptIcons) icons_.clear();
        QPixmap icon = toPixmap(picture);
        if (width > 0 && height > 0) icon = icon.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return icons_.emplace(key, icon).first->second;
    }
    using IconKey = std::tuple<qint64, int, int>;
    static constexpr std::size_t kKeptIcons = 64;
    std::map<IconKey, QPixmap> icons_;

    std::vector<ListColumn> columns_;
    const ImageGroup* images_ = nullptr;
    bool everyRow_ = true;  // the first refresh shows every row
    ListView::ViewState taken_;
};

// The items of an icon list, each laid out by the list's element layout.
class IconCanvas final : public CutTextCanvas {
public:
    IconList::State state;

    QSize itemSize() const {
        int right = 1, bottom = 1;
        for (const IconElement& e : layout()) {
            right = std::max(right, e.rect.left + e.rect.width);
            bottom = std::max(bottom, e.rect.top + elementHeight(e));
        }
        return QSize(right + 3, bottom + 3);
    }
    int columns() const { return std::max(1, width() / itemSize().width()); }
    int contentHeight() const {
        int count = static_cast<int>(state.items.size());
        return (count + columns() - 1) / columns() * itemSize().height();
    }
    // The item at a point, from 1; 0 for none.
    int itemAt(QPoint p) const {
        QSize size = itemSize();
        int column = p.x() / size.width(), row = p.y() / size.height();
        if (p.x() < 0 || p.y() < 0 || column >= columns()) return 0;
        int index = row * columns() + column;
        return index < static_cast<int>(state.items.size()) ? index + 1 : 0;
    }

    // The whole text of an item's line at a point whose text is cut; empty for none.
    QString cutTextAt(QPoint p) const override {
        int item = itemAt(p);
        if (item == 0) return {};
        QSize size = itemSize();
        QPoint inItem(p.x() % size.width(), p.y() % size.height());
        int textLine = 0;
        for (const IconElement& e : layout()) {
            if (e.picture) continue;
            const IconItem& it = state.items[item - 1];
            QString text = toQt(textLine++ == 0 ? it.line1 : it.line2);
            QRect r(e.rect.left, e.rect.top, e.rect.width, elementHeight(e));
            if (r.contains(inItem)) return fitted(text, r).cut ? text : QString();
        }
        return {};
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        setMinimumHeight(contentHeight());
    }
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize size = itemSize();
        const int perRow = columns();
        const std::vector<IconElement> elements = layout();
        // Only the rows of items in the part being painted: the scroll area shows a
        // few of them, and fitting each item's text lays it out.
        const int count = static_cast<int>(state.items.size());
        const int first = std::max(event->rect().top() / size.height(), 0) * perRow;
        const int end = std::min((event->rect().bottom() / size.height() + 1) * perRow, count);
        for (int i = first; i < end; ++i) {
            QPoint origin(i % perRow * size.width(), i / perRow * size.height());
            bool selected = i + 1 == state.selection;
            if (selected) painter.fillRect(QRect(origin, size), palette().color(QPalette::Highlight));
            const IconItem& item = state.items[i];
            int textLine = 0;
            for (const IconElement& e : elements) {
                QRect r(origin + QPoint(e.rect.left, e.rect.top), QSize(e.rect.width, elementHeight(e)));
                if (e.picture) {
                    if (!item.picture.empty()) painter.drawImage(r, item.picture.image());
                    continue;
                }
                const std::string& text = textLine++ == 0 ? item.line1 : item.line2;
                painter.save();
                painter.setClipRect(r);
                // On the selection every line reads in the selection's own text colour.
                painter.setPen(selected ? palette().color(QPalette::HighlightedText)
                                        : textColour(e.colour, QPalette::Text));
                painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, fitted(toQt(text), r).shown);
                painter.restore();
            }
        }
    }

private:
    FittedText fitted(const QString& text, QRect r) const { return fitWrapped(text, font(), r.size()); }
    // Without a layout: a picture over two lines of text.
    std::vector<IconElement> layout() const {
        if (!state.layout.empty()) return state.layout;
        int line = fontMetrics().height();
        return {IconElement{true, Rect{3, 3, 64, 64}, 0}, IconElement{false, Rect{3, 70, 64, line}, 0},
                IconElement{false, Rect{3, 70 + line, 64, line}, 0}};
    }
    // A text element without a height is one line high.
    int elementHeight(const IconElement& e) const {
        return e.rect.height > 0 || e.picture ? e.rect.height : fontMetrics().height();
    }
};

class IconListView final : public CanvasView<IconList, IconCanvas> {
public:
    IconListView(QtWindowView& window, IconList& model) : CanvasView(window, model) { onLeftClickAt(); }
    void apply() override {
        IconList::State s = model_.snapshot();
        // A refresh for something else (shown, a tip) paints no item again.
        if (sameItems(s, canvas_->state)) return;
        canvas_->state = std::move(s);
        canvas_->setMinimumHeight(canvas_->contentHeight());
        canvas_->update();
    }

private:
    static bool sameItems(const IconList::State& a, const IconList::State& b) {
        auto same = [](const IconItem& x, const IconItem& y) {
            return x.picture.image().cacheKey() == y.picture.image().cacheKey() && x.line1 == y.line1 &&
                   x.line2 == y.line2;
        };
        return a.selection == b.selection && a.layout == b.layout &&
               std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(), same);
    }
    void onLeftClickAt() {
        hook(canvas_, [this](QEvent* e) {
            if (e->type() != QEvent::MouseButtonRelease || !live()) return false;
            auto* mouse = static_cast<QMouseEvent*>(e);
            int item = canvas_->itemAt(mouse->position().toPoint());
            if (mouse->button() == Qt::LeftButton && item) model_.clickItem(item);
            return false;
        });
    }
};

}  // namespace

ViewPtr makeListBoxView(QtWindowView& w, ListBox& c) { return std::make_unique<ListBoxView>(w, c); }
ViewPtr makeListViewView(QtWindowView& w, ListView& c) { return std::make_unique<ListViewView>(w, c); }
ViewPtr makeIconListView(QtWindowView& w, IconList& c) { return std::make_unique<IconListView>(w, c); }

}  // namespace vd::ui
