// Plain point lists, one "x y z" a line, read as one closed track.
#include <utility>

#include "host/files/file_error.hpp"
#include "host/files/line_words.hpp"
#include "host/files/world_io.hpp"
#include "host/framework/number_text.hpp"

namespace host {

WorldFile ParsePointList(std::string_view text, std::string_view fileName, std::string trackName,
                         const ReadingProgress& progress) {
    Track track{std::move(trackName), {}, true};
    // One check serves the whole file: each line's reader is given it, and its warnings are
    // collected after the last line.
    CoordinateCheck check(fileName);
    ForEachLine(WithoutByteOrderMark(text), progress, [&](const std::vector<Word>& words, std::size_t number) {
        const LineReader line(fileName, number, check);
        // Exactly three values are accepted, so a line with two, or with a fourth after the
        // coordinates, stops the reading.
        if (words.size() != 3) line.Fail(0, "expected \"x y z\", found " + CountOf(words.size(), "value"));
        track.Points.push_back(line.Point(words, 0));
    });
    // A text without a single point is an error, not an empty track.
    if (track.Points.empty()) ThrowFileError(fileName, 0, 0, "no points");
    return {{std::move(track)}, std::nullopt, check.Warnings()};
}

}  // namespace host
