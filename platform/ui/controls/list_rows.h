// The rows of a list with columns, kept so that a view can follow a long list
// without ever holding its lock for long. Each write also goes into a log of
// changes, written while the writer has the cell at hand; the view takes the
// whole log by swapping it for an empty one. When the list changes shape (a row
// taken out, the rows cleared, a column added), or the log grows past the size
// of the list, the view goes through every row instead: it takes all of them at
// once by copying the pointers of their chunks (256 rows a chunk), and reads
// them without the lock. Until the view gives them back, the list writes none of
// what it took: a write copies the chunk (its row pointers) and the row it
// changes first, and what the list lets go of meanwhile is kept, then reused for
// the copies of the next time or freed by the view outside the lock. Guarded by the owning control's lock, which the
// view's takes and give-backs are also made under.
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
    struct Change {
        std::size_t row = 0;
        std::size_t column = 0;
        ListCell cell;
    };
    // Each chunk and row carries the view's take it was made after: one made
    // since the view's last take is not in what the view holds, and is written
    // in place. A chunk points at its rows; the list owns the rows of its chunks.
    struct StoredRow {
        Row cells;
        std::uint64_t take = 0;
    };
    struct Chunk {
        std::vector<StoredRow*> rows;
        std::uint64_t take = 0;
    };
    static constexpr std::size_t kChunkRows = 256;

    ListRows() = default;
    ~ListRows();
    // A copy has rows of its own, and is held by no view.
    ListRows(const ListRows& other);
    ListRows& operator=(const ListRows& other);
    ListRows(ListRows&& other) noexcept;
    ListRows& operator=(ListRows&& other) noexcept;

    std::size_t size() const { return size_; }
    const Row& operator[](std::size_t i) const { return chunks_[i / kChunkRows]->rows[i % kChunkRows]->cells; }
    void setText(std::size_t row, std::size_t column, std::string text);
    void setIcon(std::size_t row, std::size_t column, int icon);
    void append(Row row);
    // The rows after it move up: the view goes through every row again.
    void erase(std::size_t i);
    void clear();
    // Every row to write, e.g. for a new column.
    template <class F>
    void editAll(F&& f) {
        for (std::size_t i = 0; i < size_; ++i) f(own(i));
        reshaped();
    }

    // Every row as it was when the view took them; read without the lock, until given back.
    struct Snapshot {
        std::vector<const Chunk*> chunks;
        std::size_t count = 0;
        std::size_t size() const { return count; }
        const Row& operator[](std::size_t i) const { return chunks[i / kChunkRows]->rows[i % kChunkRows]->cells; }
    };
    // Chunks and rows the list let go of while the view held them.
    struct Retired {
        std::vector<std::unique_ptr<StoredRow>> rows;
        std::vector<std::unique_ptr<Chunk>> chunks;
        void clear() {
            rows.clear();
            chunks.clear();
        }
    };
    // What the view takes, in room it keeps from one time to the next.
    struct Taken {
        std::size_t count = 0;        // rows in the list
        bool everything = false;      // the view goes through every row of `rows`
        std::vector<Change> changes;  // in the order they were made
        Snapshot rows;                // with `everything` only
        Retired retired;              // for the view to free, outside the lock
    };
    // The changes since the last take, or, after a change of shape or when asked,
    // none but `everything` and every row. The log changes places with
    // `into.changes`, which the view empties after use: no cell is copied here,
    // only the chunks' pointers. A take ends the view's hold of the rows it took before.
    void take(bool everything, Taken& into);
    // The view is done with the rows it took: the list writes in place again.
    void giveBack(Taken& into);

private:
    void logged(std::size_t row, std::size_t column);
    void reshaped();
    void release(Taken& into);
    // The chunk or row to write: a copy when the view holds it.
    Chunk& ownChunk(std::size_t chunk);
    Row& own(std::size_t i);
    bool viewHolds(std::uint64_t take) const { return held_ && take != take_; }
    void retire(StoredRow* row);
    void retire(std::unique_ptr<Chunk> chunk);
    // Copies made from what the view gave back, so that a write allocates nothing once warm.
    std::unique_ptr<StoredRow> copyOf(const StoredRow& row);
    std::unique_ptr<Chunk> copyOf(const Chunk& chunk);
    void freeRows();

    std::vector<std::unique_ptr<Chunk>> chunks_;  // all full but the last, which is not empty
    std::size_t size_ = 0;
    std::vector<Change> log_;
    bool everything_ = true;  // the view goes through every row next
    std::uint64_t take_ = 1;  // counts the view's takes of every row
    bool held_ = false;       // the view holds the rows of its last take
    Retired retired_;
    Retired spare_;  // at most kSpareRows rows and kSpareChunks chunks
    static constexpr std::size_t kSpareRows = 4096;
    static constexpr std::size_t kSpareChunks = 128;
};

}  // namespace vd::ui
