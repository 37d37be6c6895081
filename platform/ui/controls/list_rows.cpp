/*
 * Stores the rows copy-on-write: each row is a heap StoredRow referenced from a chunk of 256
 * slots, and both rows and chunks carry the take counter current when they were made. While held_
 * is set, own and ownChunk compare that stamp with take_ and replace anything older with a copy.
 * The original moves to retired_, so the view's snapshot pointers stay valid. take and giveBack
 * both begin with release, which ends the hold and splits what was retired between the capped
 * spares reused by copyOf and the Taken, whose caller frees the rest.
 */
#include "platform/ui/controls/list_rows.h"

#include <algorithm>

namespace vd::ui {

ListRows::~ListRows() { freeRows(); }

// The rows are copied deeply into fresh chunks with stamps of 0, while held_ keeps its default of
// false. Retired rows and spares are not copied.
ListRows::ListRows(const ListRows& other) : size_(other.size_), log_(other.log_), everything_(other.everything_) {
    chunks_.reserve(other.chunks_.size());
    for (const auto& chunk : other.chunks_) {
        auto copy = std::make_unique<Chunk>();
        copy->rows.reserve(kChunkRows);
        chunks_.push_back(std::move(copy));
        for (const StoredRow* row : chunk->rows)
            chunks_.back()->rows.push_back(std::make_unique<StoredRow>(StoredRow{row->cells, 0}).release());
    }
}

ListRows& ListRows::operator=(const ListRows& other) {
    // The copy is built first and then move-assigned in, which frees this list's old rows.
    if (this != &other) *this = ListRows(other);
    return *this;
}

// Members are default-initialised before the move assignment runs, so its freeRows finds no
// chunks.
ListRows::ListRows(ListRows&& other) noexcept { *this = std::move(other); }

ListRows& ListRows::operator=(ListRows&& other) noexcept {
    if (this == &other) return *this;
    freeRows();
    chunks_ = std::move(other.chunks_);
    retired_ = std::move(other.retired_);
    spare_ = std::move(other.spare_);
    log_ = std::move(other.log_);
    size_ = std::exchange(other.size_, 0);
    // The moved-from list is left empty and due for a full pass. take_ is copied so that the moved
    // rows' stamps stay comparable with it.
    everything_ = std::exchange(other.everything_, true);
    take_ = other.take_;
    held_ = std::exchange(other.held_, false);
    other.chunks_.clear();
    other.retired_.clear();
    other.spare_.clear();
    other.log_.clear();
    return *this;
}

void ListRows::freeRows() {
    // Only the live rows are deleted here; retired_ and spare_ hold unique_ptrs that free
    // themselves.
    for (const auto& chunk : chunks_)
        for (StoredRow* row : chunk->rows) delete row;
    chunks_.clear();
}

void ListRows::setText(std::size_t row, std::size_t column, std::string text) {
    // own runs first, so the write lands in a row the view does not hold; logged then copies the
    // new cell into the log.
    own(row)[column].text = std::move(text);
    logged(row, column);
}

void ListRows::setIcon(std::size_t row, std::size_t column, int icon) {
    own(row)[column].icon = icon;
    logged(row, column);
}

void ListRows::append(Row row) {
    // A new chunk starts when size_ is a multiple of 256, e.g. at rows 0, 256 and 512. It is
    // stamped with the current take, so the view never holds it.
    if (size_ % kChunkRows == 0) {
        chunks_.push_back(std::make_unique<Chunk>());
        chunks_.back()->take = take_;
        chunks_.back()->rows.reserve(kChunkRows);
    }
    const std::size_t columns = row.size();
    auto stored = std::make_unique<StoredRow>(StoredRow{std::move(row), take_});
    // ownChunk replaces a held last chunk with a copy, because the view may be reading that
    // chunk's pointer vector.
    ownChunk(size_ / kChunkRows).rows.push_back(stored.get());
    // The row is released only after push_back succeeds, so a throwing push_back does not leak it.
    stored.release();
    ++size_;
    // Every cell of the new row is logged, so a view that follows changes draws it; the column
    // count was read before the row was moved.
    for (std::size_t column = 0; column < columns; ++column) logged(size_ - 1, column);
}

void ListRows::logged(std::size_t row, std::size_t column) {
    if (everything_) return;  // the view goes through every row anyway
    // A view that does not keep up gets every row instead of a log longer than the list.
    if (log_.size() >= std::max<std::size_t>(size_, 256)) {
        log_.clear();
        everything_ = true;
        return;
    }
    log_.push_back(Change{row, column, (*this)[row][column]});
}

std::unique_ptr<ListRows::StoredRow> ListRows::copyOf(const StoredRow& row) {
    // With no spare row, a new one is allocated; otherwise a spare's cells are assigned over.
    if (spare_.rows.empty()) return std::make_unique<StoredRow>(StoredRow{row.cells, take_});
    std::unique_ptr<StoredRow> copy = std::move(spare_.rows.back());
    spare_.rows.pop_back();
    copy->cells = row.cells;  // into the strings' room
    copy->take = take_;
    return copy;
}

std::unique_ptr<ListRows::Chunk> ListRows::copyOf(const Chunk& chunk) {
    std::unique_ptr<Chunk> copy;
    if (spare_.chunks.empty()) {
        copy = std::make_unique<Chunk>();
        copy->rows.reserve(kChunkRows);
    } else {
        copy = std::move(spare_.chunks.back());
        spare_.chunks.pop_back();
    }
    // Only the row pointers are copied, so the rows stay shared until own copies one.
    copy->rows = chunk.rows;
    copy->take = take_;
    return copy;
}

ListRows::Chunk& ListRows::ownChunk(std::size_t i) {
    std::unique_ptr<Chunk>& chunk = chunks_[i];
    // A held chunk is swapped for its copy in the same slot, and the original stays alive in
    // retired_ for the view.
    if (viewHolds(chunk->take)) {
        std::unique_ptr<Chunk> copy = copyOf(*chunk);
        retired_.chunks.push_back(std::move(chunk));
        chunk = std::move(copy);
    }
    return *chunk;
}

ListRows::Row& ListRows::own(std::size_t i) {
    // ownChunk comes first, so the slot being replaced belongs to a chunk the view does not hold.
    StoredRow*& row = ownChunk(i / kChunkRows).rows[i % kChunkRows];
    if (viewHolds(row->take)) {
        std::unique_ptr<StoredRow> copy = copyOf(*row);
        retired_.rows.emplace_back(row);
        row = copy.release();
    }
    return row->cells;
}

void ListRows::retire(StoredRow* row) {
    // A row the view does not hold is deleted at once.
    if (viewHolds(row->take)) retired_.rows.emplace_back(row);
    else delete row;
}

void ListRows::retire(std::unique_ptr<Chunk> chunk) {
    // A chunk the view does not hold is destroyed when the parameter goes out of scope; its rows
    // are retired separately by the caller.
    if (viewHolds(chunk->take)) retired_.chunks.push_back(std::move(chunk));
}

void ListRows::erase(std::size_t i) {
    // The rows below move up one place, across the chunks after it.
    const std::size_t first = i / kChunkRows;
    std::vector<StoredRow*>& rows = ownChunk(first).rows;
    StoredRow* gone = rows[i % kChunkRows];
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i % kChunkRows));
    // E.g. erasing row 10 of 600: chunk 0 takes the front row of chunk 1, and chunk 1 takes the
    // front row of chunk 2. Every chunk touched is owned first.
    for (std::size_t c = first + 1; c < chunks_.size(); ++c) {
        std::vector<StoredRow*>& next = ownChunk(c).rows;
        chunks_[c - 1]->rows.push_back(next.front());
        next.erase(next.begin());
    }
    if (chunks_.back()->rows.empty()) chunks_.pop_back();  // owned above: the view never held it
    --size_;
    retire(gone);
    // A shifted list cannot be described by the log of changes, so the next take sends every row.
    reshaped();
}

void ListRows::clear() {
    for (auto& chunk : chunks_) {
        for (StoredRow* row : chunk->rows) retire(row);
        retire(std::move(chunk));
    }
    // This drops the null slots left by moving each chunk into retire.
    chunks_.clear();
    size_ = 0;
    reshaped();
}

void ListRows::reshaped() {
    everything_ = true;
    log_.clear();
}

namespace {

// Moves what was let go of into the spares up to `most`, the rest to `rest`.
template <class T>
void recycle(std::vector<T>& from, std::vector<T>& spare, std::size_t most, std::vector<T>& rest) {
    // E.g. with 4090 spare rows and 10 retired, 6 become spares and 4 go to the view to free.
    for (T& item : from) (spare.size() < most ? spare : rest).push_back(std::move(item));
    from.clear();
}

}  // namespace

void ListRows::release(Taken& into) {
    // Once the hold ends, later writes go in place, and the Snapshot's pointers are dropped with
    // it.
    held_ = false;
    into.rows.chunks.clear();
    into.rows.count = 0;
    recycle(retired_.rows, spare_.rows, kSpareRows, into.retired.rows);
    recycle(retired_.chunks, spare_.chunks, kSpareChunks, into.retired.chunks);
}

void ListRows::take(bool everything, Taken& into) {
    release(into);
    into.count = size_;
    into.everything = everything || everything_;
    into.changes.clear();
    // into.changes was emptied first, so the swap hands log_ an empty vector that keeps its room.
    if (!into.everything) into.changes.swap(log_);
    log_.clear();
    everything_ = false;
    // A take of changes only leaves take_ and held_ alone, so writes stay in place.
    if (!into.everything) return;
    // Pointer copies only: the cells are read outside the lock.
    into.rows.chunks.reserve(chunks_.size());
    for (const auto& chunk : chunks_) into.rows.chunks.push_back(chunk.get());
    into.rows.count = size_;
    // take_ is raised after the pointers are copied, so everything taken now has an older stamp
    // and counts as held, while anything made afterwards does not.
    ++take_;
    held_ = true;
}

void ListRows::giveBack(Taken& into) { release(into); }

}  // namespace vd::ui
