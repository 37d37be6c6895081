// A pop-up menu of a window: items numbered from 1, chosen on the UI thread.
#pragma once

#include "platform/ui/types.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vd::ui {

class PopupMenu {
public:
    explicit PopupMenu(std::string name, std::vector<std::string> items = {})
        : name_(std::move(name)), items_(std::move(items)) {}

    const std::string& name() const { return name_; }
    std::vector<std::string> items() const {
        std::lock_guard guard(lock_);
        return items_;
    }
    void addItem(std::string text) {
        std::lock_guard guard(lock_);
        items_.push_back(std::move(text));
    }
    // Shows the menu at a screen point; UI thread.
    void popUp(Point at);

    std::function<void(int item)> onItemChosen;
    void choose(int item) {
        if (item >= 1 && item <= static_cast<int>(items().size()) && onItemChosen) onItemChosen(item);
    }

private:
    std::string name_;
    mutable std::mutex lock_;
    std::vector<std::string> items_;
};

}  // namespace vd::ui
