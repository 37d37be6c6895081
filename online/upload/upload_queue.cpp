/*
 * Keeps items_ and the list rows in step under lock_. add, addTrackRow, next and items first drop
 * items whose row no longer shows their name, so rows emptied elsewhere take their items with
 * them. An item finds its row again by the row number it got and the name it wrote there. ids come
 * from lastId_ and only rise, so next(after) walks in insertion order even while items are
 * removed.
 */
#include "online/upload/upload_queue.h"

#include "platform/ui/controls.h"
#include "player/playlist/local_playlists.h"

#include <cmath>
#include <filesystem>

namespace vd::online {
namespace {
// Column indices from 1; the first value given to addRow fills kName.
enum Column { kName = 1, kSize = 2, kProgress = 3 };
constexpr double kMegabyte = 1048576.0;
}  // namespace

UploadQueue::UploadQueue(ui::ListView& rows) : rows_(rows) {}

// Rounded to the nearest megabyte: 500,000 bytes give "0M".
std::string sizeText(std::uint64_t bytes) { return std::to_string(std::llround(bytes / kMegabyte)) + "M"; }

bool UploadQueue::add(const std::string& path, int pickPosition) {
    // A row is named as the playlist titles a local file.
    std::string name = localFileTitle(path);
    // Normalized so two spellings of one path count as the same file.
    std::string file = std::filesystem::path(path).lexically_normal().string();
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(path, error);
    // A size that cannot be read shows as "0M".
    if (error) size = 0;
    // The title and size are worked out before the lock is taken.
    std::lock_guard hold(lock_);
    forgetItemsNoLongerShown();
    for (const UploadItem& item : items_)
        if (std::filesystem::path(item.path).lexically_normal().string() == file) return false;
    // Name clashes are checked against every row, including rows with no item such as
    // addTrackRow's.
    for (int row = 1; row <= rows_.rowCount(); ++row)
        if (rows_.cellText(row, kName) == name) return false;
    int row = rows_.addRow({name, sizeText(size)});
    // Aggregate order: path, pickPosition, rowNumber, result 0, a fresh id, name.
    items_.push_back({path, pickPosition, row, 0, ++lastId_, name});
    return true;
}

void UploadQueue::addTrackRow(const std::string& name) {
    std::lock_guard hold(lock_);
    forgetItemsNoLongerShown();
    // Three cells: name, an empty size, and the progress text.
    rows_.addRow({name, "", "完成"});
}

void UploadQueue::clear() {
    std::lock_guard hold(lock_);
    // lastId_ is not reset, so ids stay above any `after` an upload walk still holds.
    items_.clear();
    rows_.clearRows();
}

std::optional<UploadItem> UploadQueue::next(std::uint64_t after) {
    std::lock_guard hold(lock_);
    forgetItemsNoLongerShown();
    // items_ is in add order with rising ids, so the first id above `after` is the next one.
    for (const UploadItem& item : items_)
        if (item.id > after) return item;
    return std::nullopt;
}

void UploadQueue::setResult(std::uint64_t id, int result) {
    std::lock_guard hold(lock_);
    // Only the matching item's result changes; an id no longer in items_ changes nothing.
    for (UploadItem& item : items_)
        if (item.id == id) item.result = result;
}

void UploadQueue::forgetItemsNoLongerShown() {
    // Compares each item's remembered name with the text now in its row's name cell.
    std::erase_if(items_, [&](const UploadItem& item) { return rows_.cellText(item.rowNumber, kName) != item.name; });
}

// The list may have been emptied by other hands since the item was taken: a
// row that no longer shows the item is left alone.
void UploadQueue::showProgress(std::uint64_t id, const std::string& text) {
    std::lock_guard hold(lock_);
    for (const UploadItem& item : items_)
        if (item.id == id && rows_.cellText(item.rowNumber, kName) == item.name)
            rows_.setCellText(item.rowNumber, kProgress, text);
}

std::vector<UploadItem> UploadQueue::items() {
    std::lock_guard hold(lock_);
    forgetItemsNoLongerShown();
    return items_;
}

}  // namespace vd::online
