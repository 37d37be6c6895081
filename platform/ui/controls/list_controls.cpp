/*
 * Holds the out-of-line ListView methods. Each one turns the public 1-based row and column numbers
 * into 0-based ListRows indices inside a read or write, and checks them with inRange first, so a
 * number out of range reads empty or 0 and writes nothing. The view takes the list's state through
 * takeForView and hands rows back through giveBackRowsForView, both inside writeQuietly. Whatever
 * the list retired is freed only after the lock is released.
 */
#include "platform/ui/controls/list_controls.h"

namespace vd::ui {

namespace {
bool inRange(int n, std::size_t count) { return n >= 1 && n <= static_cast<int>(count); }
}  // namespace

int ListView::addColumn(ListColumn column) {
    int n = 0;
    write([&](State& s) {
        s.columns.push_back(std::move(column));
        // Every existing row grows to the new column count with empty cells, e.g. from two cells
        // to three. editAll also marks the list reshaped, so the view's next take goes through
        // every row.
        s.rows.editAll([&](ListRows::Row& row) { row.resize(s.columns.size()); });
        n = static_cast<int>(s.columns.size());
    });
    return n;
}

int ListView::addRow(const std::vector<std::string>& texts) {
    int n = 0;
    write([&](State& s) {
        ListRows::Row row(s.columns.size());
        // Texts past the column count are dropped, and a list with no columns gets rows with no
        // cells.
        for (std::size_t i = 0; i < row.size() && i < texts.size(); ++i) row[i].text = texts[i];
        s.rows.append(std::move(row));
        n = static_cast<int>(s.rows.size());
    });
    return n;
}

void ListView::removeRow(int row) {
    write([&](State& s) {
        if (!inRange(row, s.rows.size())) return;
        s.rows.erase(static_cast<std::size_t>(row - 1));
        // Taking out the selected row clears the selection. Taking out a row above it moves it up,
        // e.g. selection 5 becomes 4 after row 3 is removed.
        if (s.selection == row) s.selection = 0;
        else if (s.selection > row) --s.selection;
    });
}

void ListView::clearRows() {
    write([](State& s) {
        s.rows.clear();
        s.selection = 0;
    });
}

std::string ListView::cellText(int row, int column) const {
    return read([&](const State& s) {
        return inRange(row, s.rows.size()) && inRange(column, s.columns.size()) ? s.rows[row - 1][column - 1].text
                                                                                : std::string();
    });
}

void ListView::setCellText(int row, int column, std::string text) {
    write([&](State& s) {
        if (inRange(row, s.rows.size()) && inRange(column, s.columns.size()))
            s.rows.setText(static_cast<std::size_t>(row - 1), static_cast<std::size_t>(column - 1), std::move(text));
    });
}

int ListView::cellIcon(int row, int column) const {
    return read([&](const State& s) {
        return inRange(row, s.rows.size()) && inRange(column, s.columns.size()) ? s.rows[row - 1][column - 1].icon : 0;
    });
}

void ListView::setCellIcon(int row, int column, int icon) {
    write([&](State& s) {
        if (inRange(row, s.rows.size()) && inRange(column, s.columns.size()))
            s.rows.setIcon(static_cast<std::size_t>(row - 1), static_cast<std::size_t>(column - 1), icon);
    });
}

void ListView::setSelection(int row) {
    write([&](State& s) { s.selection = inRange(row, s.rows.size()) ? row : 0; });
}

void ListView::takeForView(bool everyRow, ViewState& v) {
    writeQuietly([&](State& s) {
        // New columns or pictures are drawn in every row.
        const bool redraw = v.columns != s.columns || v.images != s.images;
        // Columns are assigned only when they differ, so an unchanged vector keeps its room;
        // redraw was computed before this, against what the view last had.
        if (v.columns != s.columns) v.columns = s.columns;
        v.rowHeight = s.rowHeight;
        v.selection = s.selection;
        v.images = s.images;
        // A changed column set or image group forces a pass over every row, since every cell is
        // drawn with them.
        s.rows.take(everyRow || redraw, v.rows);
        return true;
    });
    v.rows.retired.clear();  // outside the lock
}

void ListView::giveBackRowsForView(ViewState& v) {
    writeQuietly([&](State& s) {
        s.rows.giveBack(v.rows);
        return true;
    });
    v.rows.retired.clear();  // outside the lock
}

}  // namespace vd::ui
