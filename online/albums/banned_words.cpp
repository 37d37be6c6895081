#include "online/albums/banned_words.h"

#include "common/text.h"

namespace vd::online {

// The data file's text, made by the build.
extern const std::string_view kBannedWordsText;

std::vector<std::string> parseWordList(std::string_view text) {
    std::vector<std::string> words;
    for (const std::string& line : splitText(text, "\n")) {
        // Trimming surrounding blanks keeps padding around a word from becoming part of it.
        std::string_view word = trimBlanks(line);
        if (!word.empty()) words.emplace_back(word);
    }
    return words;
}

const std::vector<std::string>& bannedWords() {
    // The list is parsed on first use only; C++ makes this static's initialisation run once even
    // across threads.
    static const std::vector<std::string> words = parseWordList(kBannedWordsText);
    return words;
}

bool containsBannedWord(std::string_view text) {
    for (const std::string& word : bannedWords())
        if (text.find(word) != std::string_view::npos) return true;
    return false;
}

}  // namespace vd::online
