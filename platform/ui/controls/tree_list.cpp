/*
 * Reads and edits the tree list's model through the base class's read and write callbacks, with
 * rows, columns and flags numbered from 1. Rows are one flat vector in display order, and a
 * group's children are the non-group rows up to the next group row, so appending children and
 * removing a group both scan forward to find where the group ends.
 */
#include "platform/ui/controls/tree_list.h"

#include <iterator>

namespace vd::ui {
namespace {
// True for 1..count only; 0, negatives and numbers past the last entry fail, so public methods can
// take unchecked 1-based numbers.
bool inRange(int n, std::size_t count) { return n >= 1 && n <= static_cast<int>(count); }
}  // namespace

int TreeList::addColumn(TreeColumn column) {
    int id = 0;
    write([&](State& s) {
        s.columns.push_back(column);
        // The new size is the 1-based id: the first column added gets 1, the third gets 3.
        id = static_cast<int>(s.columns.size());
    });
    return id;
}

int TreeList::addGroupRow() {
    int row = 0;
    write([&](State& s) {
        TreeRow r;
        r.group = true;
        s.rows.push_back(std::move(r));
        row = static_cast<int>(s.rows.size());
    });
    return row;
}

int TreeList::appendChildRow(int groupRow) { return appendChildRows(groupRow, std::vector<TreeRow>(1)); }

int TreeList::appendChildRows(int groupRow, std::vector<TreeRow> rows) {
    int first = 0;
    // Checked before write, so an empty batch neither searches nor touches the model and yields 0.
    if (rows.empty()) return 0;
    write([&](State& s) {
        if (!inRange(groupRow, s.rows.size()) || !s.rows[groupRow - 1].group) return;
        // With rows G,c,c,G and groupRow 1 the scan below stops at index 3, the new rows go in
        // there and first becomes 4.
        std::size_t at = groupRow;  // 0-based index just after the group row
        while (at < s.rows.size() && !s.rows[at].group) ++at;
        for (TreeRow& row : rows) {
            // Forced off so an inserted row cannot start a group of its own and take the rows
            // after it as its children.
            row.group = false;
            std::erase_if(row.cells, [&](const auto& cell) { return !inRange(cell.first, s.columns.size()); });
        }
        s.rows.insert(s.rows.begin() + static_cast<long>(at), std::make_move_iterator(rows.begin()),
                      std::make_move_iterator(rows.end()));
        first = static_cast<int>(at) + 1;
    });
    return first;
}

int TreeList::groupRow(int nth) const {
    return read([&](const State& s) {
        // An nth of 0 or less never matches, so it gives 0 just as a count past the last group
        // does.
        int groups = 0;
        for (std::size_t i = 0; i < s.rows.size(); ++i)
            if (s.rows[i].group && ++groups == nth) return static_cast<int>(i) + 1;
        return 0;
    });
}

void TreeList::removeRow(int row) {
    write([&](State& s) {
        if (!inRange(row, s.rows.size())) return;
        std::size_t from = row - 1;
        std::size_t to = from + 1;
        // A child row removes only itself; a group row removes up to the next group, so G,c,c,G
        // with row 1 erases indices 0 to 2.
        if (s.rows[from].group)
            while (to < s.rows.size() && !s.rows[to].group) ++to;
        s.rows.erase(s.rows.begin() + static_cast<long>(from), s.rows.begin() + static_cast<long>(to));
    });
}

int TreeList::rowCount() const {
    return read([](const State& s) { return static_cast<int>(s.rows.size()); });
}

bool TreeList::isGroupRow(int row) const {
    return read([&](const State& s) { return inRange(row, s.rows.size()) && s.rows[row - 1].group; });
}

std::string TreeList::cellText(int row, int column) const {
    return read([&](const State& s) {
        if (!inRange(row, s.rows.size())) return std::string();
        // A cell never written reads as empty; the column needs no range check here because a
        // missing key is simply not found.
        auto it = s.rows[row - 1].cells.find(column);
        return it == s.rows[row - 1].cells.end() ? std::string() : it->second.text;
    });
}

void TreeList::setCellText(int row, int column, std::string text) {
    // Writes outside the rows or columns are dropped; operator[] creates the cell on first use
    // with icon 0.
    write([&](State& s) {
        if (inRange(row, s.rows.size()) && inRange(column, s.columns.size()))
            s.rows[row - 1].cells[column].text = std::move(text);
    });
}

int TreeList::cellIcon(int row, int column) const {
    return read([&](const State& s) {
        if (!inRange(row, s.rows.size())) return 0;
        auto it = s.rows[row - 1].cells.find(column);
        return it == s.rows[row - 1].cells.end() ? 0 : it->second.icon;
    });
}

void TreeList::setCellIcon(int row, int column, int icon) {
    write([&](State& s) {
        if (inRange(row, s.rows.size()) && inRange(column, s.columns.size())) s.rows[row - 1].cells[column].icon = icon;
    });
}

bool TreeList::flag(int row, int which) const {
    return read([&](const State& s) {
        return inRange(row, s.rows.size()) && which >= 1 && which <= 3 && s.rows[row - 1].flags[which - 1];
    });
}

void TreeList::flipFlag(int row, int which) {
    write([&](State& s) {
        if (inRange(row, s.rows.size()) && which >= 1 && which <= 3)
            s.rows[row - 1].flags[which - 1] = !s.rows[row - 1].flags[which - 1];
    });
}

}  // namespace vd::ui
