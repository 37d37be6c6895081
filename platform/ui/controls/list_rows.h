// The rows of a list with columns, kept so that a view can follow a long list
// without ever holding its lock for long. Each write also goes into a log of
// changes, written while the writer has the cell at hand; the view takes the
// whole log by swapping it for an empty one. When the list changes shape (a row
// taken out, the rows cleared, a column added), or the log grows past the size
// of the list, the view goes through every row instead, a run at a time. A run
// shares its rows with the list rather than copying their cells, so that the
// view holds the lock only for as long as it takes to count the rows it holds;
// a row written while the view holds it is copied first, and the view's stays
// as it was taken. Guarded by the owning control's lock, which the view's holds
// are also taken and given back under.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vd::ui {

struct ListCell {
    std::string text;
    int icon = 0;  // number in the image group, 0 none
    bool operator==(const ListCell&) const = default;
};

class ListRows {
public:
    using Row = std::vector<ListCell>;
    using SharedRow = std::shared_ptr<const Row>;
    struct Change {
        std::size_t row = 0;
        std::size_t column = 0;
        ListCell cell;
    };

    ListRows() = default;
    // A copy has rows of its own: a row is shared only with the view, under one lock.
    ListRows(const ListRows& other);
    ListRows& operator=(const ListRows& other);
    ListRows(ListRows&&) = default;
    ListRows& operator=(ListRows&&) = default;

    std::size_t size() const { return rows_.size(); }
    const Row& operator[](std::size_t i) const { return *rows_[i]; }
    void setText(std::size_t row, std::size_t column, std::string text);
    void setIcon(std::size_t row, std::size_t column, int icon);
    void append(Row row);
    // The rows after it move up: the view goes through every row again.
    void erase(std::size_t i);
    void clear();
    // Every row to write, e.g. for a new column.
    template <class F>
    void editAll(F&& f) {
        for (std::size_t i = 0; i < rows_.size(); ++i) f(own(i));
        reshaped();
    }

    // What the view takes, in room it keeps from one time to the next.
    struct Taken {
        std::size_t count = 0;        // rows in the list
        bool everything = false;      // the view goes through every row with takeRun()
        std::uint64_t shape = 0;      // the list's shape, for takeRun()
        std::vector<Change> changes;  // in the order they were made
        std::vector<std::pair<std::size_t, SharedRow>> rows;  // a run of numbered rows: the first `taken`
        std::size_t taken = 0;
    };
    // The changes since the last take, or, after a change of shape or when asked,
    // none but `everything`. The log changes places with `into.changes`, which the
    // view empties after use: no cell is copied here. The rows of the last run are given back.
    void take(bool everything, Taken& into);
    // Shares up to n rows from `first`, giving back those of the run before;
    // false when the list changed shape since `into.shape`.
    bool takeRun(std::size_t first, std::size_t n, Taken& into) const;

private:
    void logged(std::size_t row, std::size_t column);
    void reshaped();
    // The row to write: a copy of its own when the view still holds the row.
    Row& own(std::size_t i);

    std::vector<std::shared_ptr<Row>> rows_;
    std::vector<Change> log_;
    bool everything_ = true;  // the view goes through every row next
    std::uint64_t shape_ = 0;
};

}  // namespace vd::ui
