#include "host/files/line_words.hpp"

#include "host/files/file_error.hpp"
#include "host/framework/number_text.hpp"

namespace host {

namespace {

// White space as the C locale has it: a file's words never depend on the
// process's locale, and cost no call a character.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

void SplitWords(std::string_view line, std::vector<Word>& words) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size() && line[i] != '#') {
        if (IsSpace(line[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != '#' && !IsSpace(line[i])) ++i;
        words.push_back({line.substr(start, i - start), start + 1});
    }
}

void LineReader::Fail(std::size_t column, std::string_view fault) const {
    ThrowFileError(fileName_, line_, column, fault);
}

double LineReader::Number(const Word& word) const {
    if (auto value = ParseDouble(word.Text)) return check_.Take(*value, word.Text, {line_, word.Column});
    Fail(word.Column, QuotedShort(word.Text) + " is not a number");
}

}  // namespace host
