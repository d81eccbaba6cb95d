/*
 * Splits the script at whitespace and turns each word into one list call: the first letter picks
 * the member, the rest is its number.
 */
#include "tests/support/list_script.hpp"

#include <sstream>
#include <stdexcept>
#include <string>

namespace zan::testing {

void RunListScript(BiLinkList& list, std::string_view script) {
    std::istringstream words{std::string(script)};
    for (std::string word; words >> word;) {
        // A lone letter carries 0, so "A" appends 0. A number after a letter that takes none is
        // parsed and dropped; std::stoi throws on anything else.
        const std::int32_t value = word.size() > 1 ? std::stoi(word.substr(1)) : 0;
        switch (word[0]) {
            case 'A': list.Append(value); break;
            case 'D': list.DeleteCurr(); break;
            case 'X': list.FindAndDelete(value); break;
            case 'N': list.SetCurrToNext(); break;
            case 'P': list.SetCurrToPrev(); break;
            case 'F': list.SetCurrToFirst(); break;
            case 'L': list.SetCurrToLast(); break;
            case 'O': list.SetCurrToFirstOccurenceOfData(value); break;
            case 'C': list.Count(value); break;
            default: throw std::invalid_argument("unknown list step " + word);
        }
    }
}

}  // namespace zan::testing
