#include "platform/ui/controls/list_rows.h"

#include <algorithm>

namespace vd::ui {

void ListRows::setText(std::size_t row, std::size_t column, std::string text) {
    rows_[row][column].text = std::move(text);
    logged(row, column);
}

void ListRows::setIcon(std::size_t row, std::size_t column, int icon) {
    rows_[row][column].icon = icon;
    logged(row, column);
}

void ListRows::append(Row row) {
    rows_.push_back(std::move(row));
    for (std::size_t column = 0; column < rows_.back().size(); ++column) logged(rows_.size() - 1, column);
}

void ListRows::logged(std::size_t row, std::size_t column) {
    if (everything_) return;  // the view goes through every row anyway
    // A view that does not keep up gets every row instead of a log longer than the list.
    if (log_.size() >= std::max<std::size_t>(rows_.size(), 256)) {
        log_.clear();
        everything_ = true;
        return;
    }
    log_.push_back(Change{row, column, rows_[row][column]});
}

void ListRows::erase(std::size_t i) {
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
    reshaped();
}

void ListRows::clear() {
    rows_.clear();
    reshaped();
}

void ListRows::reshaped() {
    ++shape_;
    everything_ = true;
    log_.clear();
}

void ListRows::take(bool everything, Taken& into) {
    into.count = rows_.size();
    into.everything = everything || everything_;
    into.shape = shape_;
    into.taken = 0;
    into.changes.clear();
    if (!into.everything) into.changes.swap(log_);
    log_.clear();
    everything_ = false;
}

bool ListRows::takeRun(std::size_t first, std::size_t n, Taken& into) const {
    if (into.shape != shape_) return false;
    into.count = rows_.size();
    into.taken = 0;
    const std::size_t from = std::min(first, rows_.size()), end = std::min(from + n, rows_.size());
    if (into.rows.size() < end - from) into.rows.resize(end - from);
    for (std::size_t i = from; i < end; ++i) {
        auto& [number, row] = into.rows[into.taken++];
        number = i;
        row = rows_[i];
    }
    return true;
}

}  // namespace vd::ui
