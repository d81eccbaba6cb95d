// The words of a line-oriented world file (OBJ, point lists): lines split at
// white space up to a '#' comment, each word with its column, and numbers
// read from them with the coordinate check.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "host/files/world_reading.hpp"

namespace host {

// A word of a line and the column (from 1) where it starts.
struct Word {
    std::string_view Text;
    std::size_t Column;
};

// The words of one line up to a '#' comment, into `words`.
void SplitWords(std::string_view line, std::vector<Word>& words);

// Runs `onLine(words, lineNumber)` for each line of `text` that has words.
template <class OnLine>
void ForEachLine(std::string_view text, const ReadingProgress& progress, OnLine&& onLine) {
    ProgressTicker ticker(progress, text.size());
    const std::size_t size = text.size();
    std::size_t number = 0;
    std::vector<Word> words;  // one line's, its room kept from line to line
    while (!text.empty() || number == 0) {
        ticker.At(size - text.size());
        const std::size_t end = std::min(text.find('\n'), text.size());
        ++number;
        SplitWords(text.substr(0, end), words);
        if (!words.empty()) onLine(words, number);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    ticker.Done();
}

// Reads the numbers of one line; a fault names the line and column.
class LineReader {
public:
    LineReader(std::string_view fileName, std::size_t line, CoordinateCheck& check)
        : fileName_(fileName), line_(line), check_(check) {}

    [[noreturn]] void Fail(std::size_t column, std::string_view fault) const;
    double Number(const Word& word) const;
    zan::Vector3 Point(const std::vector<Word>& words, std::size_t first) const {
        return {Number(words[first]), Number(words[first + 1]), Number(words[first + 2])};
    }

private:
    std::string_view fileName_;
    std::size_t line_;
    CoordinateCheck& check_;
};

}  // namespace host
