#include "platform/ui/controls/list_rows.h"

#include <algorithm>

namespace vd::ui {

ListRows::ListRows(const ListRows& other) : log_(other.log_), everything_(other.everything_), shape_(other.shape_) {
    rows_.reserve(other.rows_.size());
    for (const auto& row : other.rows_) rows_.push_back(std::make_shared<Row>(*row));
}

ListRows& ListRows::operator=(const ListRows& other) {
    if (this != &other) *this = ListRows(other);
    return *this;
}

void ListRows::setText(std::size_t row, std::size_t column, std::string text) {
    own(row)[column].text = std::move(text);
    logged(row, column);
}

void ListRows::setIcon(std::size_t row, std::size_t column, int icon) {
    own(row)[column].icon = icon;
    logged(row, column);
}

void ListRows::append(Row row) {
    rows_.push_back(std::make_shared<Row>(std::move(row)));
    for (std::size_t column = 0; column < rows_.back()->size(); ++column) logged(rows_.size() - 1, column);
}

void ListRows::logged(std::size_t row, std::size_t column) {
    if (everything_) return;  // the view goes through every row anyway
    // A view that does not keep up gets every row instead of a log longer than the list.
    if (log_.size() >= std::max<std::size_t>(rows_.size(), 256)) {
        log_.clear();
        everything_ = true;
        return;
    }
    log_.push_back(Change{row, column, (*rows_[row])[column]});
}

ListRows::Row& ListRows::own(std::size_t i) {
    // Counts change only under the lock, the view's included: one here is ours alone.
    if (rows_[i].use_count() > 1) rows_[i] = std::make_shared<Row>(*rows_[i]);
    return *rows_[i];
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
    for (auto& run : into.rows) run.second.reset();
    into.changes.clear();
    if (!into.everything) into.changes.swap(log_);
    log_.clear();
    everything_ = false;
}

bool ListRows::takeRun(std::size_t first, std::size_t n, Taken& into) const {
    if (into.shape != shape_) {
        for (auto& run : into.rows) run.second.reset();
        return false;
    }
    into.count = rows_.size();
    into.taken = 0;
    const std::size_t from = std::min(first, rows_.size()), end = std::min(from + n, rows_.size());
    if (into.rows.size() < end - from) into.rows.resize(end - from);
    for (std::size_t i = from; i < end; ++i) {
        auto& [number, row] = into.rows[into.taken++];
        number = i;
        row = rows_[i];
    }
    for (std::size_t i = into.taken; i < into.rows.size(); ++i) into.rows[i].second.reset();
    return true;
}

}  // namespace vd::ui
