// A tree list of group rows and their child rows, each row made of element
// columns (texts and pictures at fixed places in the row).
#pragma once

#include "platform/ui/controls/basic_control.h"
#include "platform/ui/controls/image_group.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vd::ui {

struct TreeColumn {
    bool picture = false;  // false: a text element
    Rect rect;             // place inside the row
    bool operator==(const TreeColumn&) const = default;
};

struct TreeCell {
    std::string text;
    int icon = 0;  // number in the image group, 0 none
    bool operator==(const TreeCell&) const = default;
};

struct TreeRow {
    bool group = false;             // a top-level row; child rows belong to the group above them
    std::map<int, TreeCell> cells;  // by column id
    std::array<bool, 3> flags{};    // display flags (selected, expanded, checked)
    bool operator==(const TreeRow&) const = default;
};

struct TreeListState {
    std::vector<TreeColumn> columns;
    std::vector<TreeRow> rows;  // in display order, numbered from 1
    const ImageGroup* images = nullptr;
};

class TreeList : public BasicControl<TreeList, TreeListState, ControlKind::TreeList> {
public:
    using BasicControl::BasicControl;
    // Column ids count from 1 in creation order.
    int addColumn(TreeColumn column);
    // A group row at the end; returns its row number.
    int addGroupRow();
    // A child row at the end of the group that starts at groupRow; 0 when groupRow is no group row.
    int appendChildRow(int groupRow);
    // Child rows at the end of that group in one change, so that a long list costs
    // one search for the group's end rather than one per row. Cells of columns that
    // do not exist are left out, as setCellText leaves them. The number of the
    // first new row; 0 when groupRow is no group row or there are no rows.
    int appendChildRows(int groupRow, std::vector<TreeRow> rows);
    // The row number of the nth group row (from 1); 0 when there are fewer groups.
    int groupRow(int nth) const;
    // Removes a row; a group row takes its children with it.
    void removeRow(int row);
    int rowCount() const;
    bool isGroupRow(int row) const;
    std::string cellText(int row, int column) const;
    void setCellText(int row, int column, std::string text);
    int cellIcon(int row, int column) const;
    void setCellIcon(int row, int column, int icon);
    bool flag(int row, int which) const;  // which: 1..3
    void flipFlag(int row, int which);
    void setImages(const ImageGroup* images) {
        write([&](State& s) { s.images = images; });
    }
    // The view repaints from the model on every change; this is the explicit redraw the callers ask for.
    void redraw() {
        write([](State&) {});
    }

    std::function<void(int row, int column)> onCellClick;
    std::function<void(int row)> onHover;
    std::function<void(int row, int part)> onRowEvent;
    void clickCell(int row, int column) {
        if (onCellClick) onCellClick(row, column);
    }
    void hover(int row) {
        if (onHover) onHover(row);
    }
    void rowEvent(int row, int part) {
        if (onRowEvent) onRowEvent(row, part);
    }
    void copyHandlersFrom(const TreeList& o) {
        onCellClick = o.onCellClick;
        onHover = o.onHover;
        onRowEvent = o.onRowEvent;
    }
};

}  // namespace vd::ui
