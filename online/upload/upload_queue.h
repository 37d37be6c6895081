// The files picked for upload and their rows in the upload list, kept in step
// under one lock: the UI thread appends and empties, the upload thread walks
// the queue item by item and writes each item's progress into its row. Every
// row is added here; others may only empty the list, and the items go with it.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vd::ui {
class ListView;
}

namespace vd::online {

struct UploadItem {
    std::string path;
    int pickPosition = 0;  // in the dialog's list, from 1; nothing reads it
    int rowNumber = 0;     // the list's row count right after its row was added
    int result = 0;        // 1 once uploaded whole
    std::uint64_t id = 0;  // increases with every item ever queued
    std::string name;      // the row's "名称"
};

class UploadQueue {
public:
    explicit UploadQueue(ui::ListView& rows);

    // Appends a row and an item, unless the file is queued already or some row
    // has its name; false when the file was left out.
    bool add(const std::string& path, int pickPosition);
    // A track the album has already: a row marked "完成" with no item.
    void addTrackRow(const std::string& name);
    // Empties the queue and the list.
    void clear();

    // The first queued item after the one with id `after` (0: the first); nothing at the end.
    std::optional<UploadItem> next(std::uint64_t after);
    void setResult(std::uint64_t id, int result);
    // Column "进度" of the item's row, while the item is queued and its row still shows it.
    void showProgress(std::uint64_t id, const std::string& text);
    std::vector<UploadItem> items();

private:
    // Items whose rows were emptied by other hands (a logout, a login) leave
    // with their rows: a file picked in one account never goes to the next.
    void forgetItemsNoLongerShown();

    ui::ListView& rows_;
    mutable std::mutex lock_;
    std::vector<UploadItem> items_;
    std::uint64_t lastId_ = 0;
};

// "大小": whole megabytes, rounded, and "M" (1,572,864 bytes give "2M").
std::string sizeText(std::uint64_t bytes);

}  // namespace vd::online
