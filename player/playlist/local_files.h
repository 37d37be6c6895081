// Adding sound files from disk to the playlist through the open-file dialog.
#pragma once

#include <string>

namespace vd {

// Asks for files and appends each one whose title is not in the playlist yet,
// then shows the tree's tab and saves. UI thread.
void addLocalFiles();

// The title of a local file: its name without the last "." and what follows;
// a name without "." is its own title.
std::string localFileTitle(const std::string& path);

// The length text of a local file as the player shows it ("01:05"); a file that
// does not open gives a text that ends in "-1".
std::string localFileLength(const std::string& path);

}  // namespace vd
