// List boxes, list views (columns and rows) and icon lists.
#pragma once

#include "platform/ui/controls/basic_control.h"
#include "platform/ui/controls/image_group.h"
#include "platform/ui/controls/list_rows.h"

#include <functional>
#include <string>
#include <vector>

namespace vd::ui {

struct ListBoxItem {
    std::string text;
    int icon = 0;  // number in the image group, 0 none
    bool operator==(const ListBoxItem&) const = default;
};

struct ListBoxState {
    std::vector<ListBoxItem> items;
    int itemHeight = 18;
    int selection = 0;  // 1-based, 0 none
    const ImageGroup* images = nullptr;
};

class ListBox : public BasicControl<ListBox, ListBoxState, ControlKind::ListBox> {
public:
    using BasicControl::BasicControl;
    int addItem(std::string text, int icon = 0) {
        int n = 0;
        write([&](State& s) {
            s.items.push_back({std::move(text), icon});
            n = static_cast<int>(s.items.size());
        });
        return n;
    }
    void clear() {
        write([](State& s) {
            s.items.clear();
            s.selection = 0;
        });
    }
    int count() const {
        return read([](const State& s) { return static_cast<int>(s.items.size()); });
    }
    // Items are numbered from 1; a number out of range reads empty and writes nothing.
    std::string itemText(int item) const {
        return read([&](const State& s) {
            return item >= 1 && item <= static_cast<int>(s.items.size()) ? s.items[item - 1].text : std::string();
        });
    }
    void setItemText(int item, std::string text) {
        write([&](State& s) {
            if (item >= 1 && item <= static_cast<int>(s.items.size())) s.items[item - 1].text = std::move(text);
        });
    }
    int itemIcon(int item) const {
        return read([&](const State& s) {
            return item >= 1 && item <= static_cast<int>(s.items.size()) ? s.items[item - 1].icon : 0;
        });
    }
    void setItemIcon(int item, int icon) {
        write([&](State& s) {
            if (item >= 1 && item <= static_cast<int>(s.items.size())) s.items[item - 1].icon = icon;
        });
    }
    int selection() const {
        return read([](const State& s) { return s.selection; });
    }
    void setSelection(int item) {
        write([&](State& s) { s.selection = item >= 1 && item <= static_cast<int>(s.items.size()) ? item : 0; });
    }
    void setItemHeight(int h) {
        write([&](State& s) { s.itemHeight = h; });
    }
    void setImages(const ImageGroup* images) {
        write([&](State& s) { s.images = images; });
    }

    std::function<void(int item)> onItemChosen;
    // A right click on an item (0: below the last one); the item is selected first, as on Windows.
    std::function<void(int item)> onRightClick;
    std::function<void(int keyCode)> onKey;  // Windows key codes: 13 Enter, 32 Space, 38 up, 40 down
    void choose(int item) {
        setSelection(item);
        if (onItemChosen) onItemChosen(item);
    }
    void rightClick(int item) {
        if (item) setSelection(item);
        if (onRightClick) onRightClick(item);
    }
    void key(int code) {
        if (onKey) onKey(code);
    }
    void copyHandlersFrom(const ListBox& o) {
        onItemChosen = o.onItemChosen;
        onRightClick = o.onRightClick;
        onKey = o.onKey;
    }
};

struct ListColumn {
    std::string header;
    int width = 0;
    bool iconCell = false;
    int iconWidth = 0;  // how large an icon cell draws its icon
    int iconHeight = 0;
    bool operator==(const ListColumn&) const = default;
};

struct ListViewState {
    std::vector<ListColumn> columns;
    ListRows rows;  // each row has one cell per column
    int rowHeight = 20;
    int selection = 0;  // 1-based row, 0 none
    const ImageGroup* images = nullptr;
};

// A list with columns: rows and columns are numbered from 1.
class ListView : public BasicControl<ListView, ListViewState, ControlKind::ListView> {
public:
    using BasicControl::BasicControl;
    int addColumn(ListColumn column);
    int columnCount() const {
        return read([](const State& s) { return static_cast<int>(s.columns.size()); });
    }
    std::vector<ListColumn> columns() const {
        return read([](const State& s) { return s.columns; });
    }
    // Appends a row with the given cell texts (missing cells are empty); returns its number.
    int addRow(const std::vector<std::string>& texts = {});
    void removeRow(int row);
    void clearRows();
    int rowCount() const {
        return read([](const State& s) { return static_cast<int>(s.rows.size()); });
    }
    std::string cellText(int row, int column) const;
    void setCellText(int row, int column, std::string text);
    int cellIcon(int row, int column) const;
    void setCellIcon(int row, int column, int icon);
    int rowHeight() const {
        return read([](const State& s) { return s.rowHeight; });
    }
    void setRowHeight(int h) {
        write([&](State& s) { s.rowHeight = h; });
    }
    int selection() const {
        return read([](const State& s) { return s.selection; });
    }
    void setSelection(int row);
    void setImages(const ImageGroup* images) {
        write([&](State& s) { s.images = images; });
    }

    // What the view shows, taken under one short hold of the lock, so that a
    // writer never waits for the view to copy a long list: the cells written since
    // the view last took them, or, when the list changed shape, its columns or
    // images changed, or `everyRow` asks, every row, shared with the list.
    struct ViewState {
        std::vector<ListColumn> columns;
        int rowHeight = 0;
        int selection = 0;
        const ImageGroup* images = nullptr;
        ListRows::Taken rows;
    };
    // Fills `into`, keeping its room: the view keeps one from one refresh to the next.
    void takeForView(bool everyRow, ViewState& into);
    // The view is done with every row it took: the list writes in place again.
    void giveBackRowsForView(ViewState& from);

    std::function<void(int row, int column)> onCellClick;
    std::function<void(int row, int column)> onDoubleClick;
    std::function<void(int row, int column)> onRightClick;
    std::function<void(int keyCode)> onKey;
    // The selection moved by the user's own means (the arrow keys, a click).
    std::function<void()> onSelectionChanged;
    void userSelected(int row) {
        setSelection(row);
        if (onSelectionChanged) onSelectionChanged();
    }
    void clickCell(int row, int column) {
        setSelection(row);
        if (onCellClick) onCellClick(row, column);
    }
    // The first click of the two has selected the row already.
    void doubleClickCell(int row, int column) {
        setSelection(row);
        if (onDoubleClick) onDoubleClick(row, column);
    }
    void rightClick(int row, int column) {
        if (onRightClick) onRightClick(row, column);
    }
    void key(int code) {
        if (onKey) onKey(code);
    }
    void copyHandlersFrom(const ListView& o) {
        onCellClick = o.onCellClick;
        onDoubleClick = o.onDoubleClick;
        onRightClick = o.onRightClick;
        onKey = o.onKey;
        onSelectionChanged = o.onSelectionChanged;
    }
};

// One element of an icon list item's layout.
struct IconElement {
    bool picture = false;  // false: a text line
    Rect rect;
    Colour colour = kSkinTextColour;
    bool operator==(const IconElement&) const = default;
};

struct IconItem {
    Picture picture;
    std::string line1;
    std::string line2;
};

struct IconListState {
    std::vector<IconElement> layout;
    std::vector<IconItem> items;
    int selection = 0;  // 1-based
};

// Items of a picture and two text lines, laid out by the element layout.
class IconList : public BasicControl<IconList, IconListState, ControlKind::IconList> {
public:
    using BasicControl::BasicControl;
    void setLayout(std::vector<IconElement> layout) {
        write([&](State& s) { s.layout = std::move(layout); });
    }
    std::vector<IconElement> layout() const {
        return read([](const State& s) { return s.layout; });
    }
    int addItem(IconItem item) {
        int n = 0;
        write([&](State& s) {
            s.items.push_back(std::move(item));
            n = static_cast<int>(s.items.size());
        });
        return n;
    }
    void clear() {
        write([](State& s) {
            s.items.clear();
            s.selection = 0;
        });
    }
    int count() const {
        return read([](const State& s) { return static_cast<int>(s.items.size()); });
    }
    IconItem item(int number) const {
        return read([&](const State& s) {
            return number >= 1 && number <= static_cast<int>(s.items.size()) ? s.items[number - 1] : IconItem{};
        });
    }
    void setItem(int number, IconItem item) {
        write([&](State& s) {
            if (number >= 1 && number <= static_cast<int>(s.items.size())) s.items[number - 1] = std::move(item);
        });
    }

    std::function<void(int item)> onItemClick;
    void clickItem(int number) {
        write([&](State& s) { s.selection = number; });
        if (onItemClick) onItemClick(number);
    }
    void copyHandlersFrom(const IconList& o) { onItemClick = o.onItemClick; }
};

}  // namespace vd::ui
