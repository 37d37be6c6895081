// The words a new album's name may not hold. They come from the data file
// online/albums/banned_words.txt (UTF-8, one word a line), built into the program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vd::online {

// The words of a list text: one a line, CR LF or LF; blank lines are no words,
// since an empty word would be found in every name.
std::vector<std::string> parseWordList(std::string_view text);

// The built-in list, in file order.
const std::vector<std::string>& bannedWords();

// True when any word of the list occurs anywhere in the text.
bool containsBannedWord(std::string_view text);

}  // namespace vd::online
