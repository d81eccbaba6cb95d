// Wavefront OBJ polylines read as tracks.
#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <span>
#include <utility>

#include "host/files/file_error.hpp"
#include "host/files/line_words.hpp"
#include "host/files/world_io.hpp"

namespace host {

namespace {

// The `l` elements of an OBJ file, section by section (an `o` or `g` line
// starts a section and names its first track): chained end to start in file
// order, or, where that leaves a chain open and every vertex of the section
// joins exactly two edges, around the cycles the edges make.
class ObjTrackReader {
public:
    // The name is kept as a view, so it must outlive the reader. Each reader serves one file: Line
    // for its lines in order, then Finish once.
    explicit ObjTrackReader(std::string_view fileName) : fileName_(fileName), check_(fileName) {}

    // Expects at least one word, which ForEachLine ensures by passing over empty lines. Statements
    // other than v, o, g and l are ignored, and so are values after a vertex's z.
    void Line(const std::vector<Word>& words, std::size_t number) {
        const LineReader line(fileName_, number, check_);
        const std::string_view statement = words[0].Text;
        if (statement == "v") {
            if (words.size() < 4) line.Fail(words[0].Column, "a vertex needs x, y and z");
            vertices_.push_back(line.Point(words, 1));
        } else if (statement == "o" || statement == "g") {
            // The section is closed under its old name before the new one is stored; the other way
            // round, its first track would take the name of the next section.
            EndSection();
            sectionName_ = NameOf(words);
        } else if (statement == "l") {
            if (words.size() < 3) line.Fail(words[0].Column, "a polyline needs at least two vertices");
            // Recorded before the indices are added, so that First is where they will begin.
            starts_.push_back({indices_.size(), number, words[1].Column});
            for (std::size_t i = 1; i < words.size(); ++i) indices_.push_back(Index(words[i], line));
        }
    }

    WorldFile Finish() {
        // The last section has no "o" or "g" line after it to close it.
        EndSection();
        if (tracks_.empty()) ThrowFileError(fileName_, 0, 0, "no polyline (\"l\" line) to read a track from");
        auto warnings = check_.Warnings();
        if (breaks_ > 0)
            warnings.push_back(
                FileMessage(fileName_, firstBreak_.Line, firstBreak_.Column,
                            "warning: this \"l\" element starts at vertex " + std::to_string(firstBreak_.Started + 1) +
                                ", not at vertex " + std::to_string(firstBreak_.Expected + 1) +
                                " where the one before ended: it starts another track" +
                                (breaks_ == 1 ? "" : " (and " + std::to_string(breaks_ - 1) + " more like it)")));
        // The tracks are moved out, so the reader is spent after this.
        return {std::move(tracks_), std::nullopt, std::move(warnings)};
    }

private:
    // Where an element's indices start in indices_, and where it was written.
    struct ElementStart {
        std::size_t First = 0;
        std::size_t Line = 0;
        std::size_t Column = 0;
    };
    struct Chain {
        std::vector<std::size_t> Indices;
        bool Closed = false;
    };
    struct Break {
        std::size_t Line = 0, Column = 0, Started = 0, Expected = 0;
    };

    static std::string NameOf(const std::vector<Word>& words) {
        if (words.size() < 2) return {};
        // The words are views into one line, so the text from the second word to the end of the
        // last is one stretch, and a name keeps its inner spaces as written.
        const char* first = words[1].Text.data();
        const char* last = words.back().Text.data() + words.back().Text.size();
        return std::string(first, last);
    }

    std::size_t Index(const Word& word, const LineReader& line) const {
        // Only the vertex part counts: "7/2" is read as 7, and a word without '/' is taken whole.
        const std::string_view digits = word.Text.substr(0, word.Text.find('/'));
        long long index = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (ec != std::errc{} || end != digits.data() + digits.size() || digits.empty())
            line.Fail(word.Column, QuotedShort(word.Text) + " is not a vertex index");
        const auto count = static_cast<long long>(vertices_.size());
        if (index == 0 || index > count || -index > count)
            line.Fail(word.Column, "vertex " + std::string(digits) + " is not defined (" + std::to_string(count) +
                                       " vertices so far)");
        // Positions in vertices_ start at 0, while the file counts from 1, or back from the newest
        // vertex when negative. With 8 vertices so far, 3 gives 2 and -1 gives 7. The count is
        // taken at this line, so a vertex must be defined before it is used.
        return static_cast<std::size_t>(index > 0 ? index - 1 : count + index);
    }

    std::span<const std::size_t> Element(std::size_t k) const {
        // An element ends where the next one starts, or with the list. It has at least two
        // indices, as Line refuses shorter ones, so callers may use front() and step past it.
        const std::size_t end = k + 1 < starts_.size() ? starts_[k + 1].First : indices_.size();
        return std::span(indices_).subspan(starts_[k].First, end - starts_[k].First);
    }

    // Each element continues the chain before it when it starts at the
    // vertex where that ended; a chain whose last index repeats its first is
    // closed there, without the repeat.
    std::vector<Chain> ChainsInOrder(std::vector<Break>& breaks) const {
        std::vector<Chain> chains;
        bool open = false;
        for (std::size_t k = 0; k < starts_.size(); ++k) {
            const auto element = Element(k);
            // The shared vertex is added once: 0 1 2 followed by 2 3 0 gives 0 1 2 3 0, which
            // closes as 0 1 2 3.
            if (open && chains.back().Indices.back() == element.front()) {
                chains.back().Indices.insert(chains.back().Indices.end(), element.begin() + 1, element.end());
            } else {
                // Only an open chain that is not continued counts as a break; after a closed one a
                // new start is expected.
                if (open)
                    breaks.push_back(
                        {starts_[k].Line, starts_[k].Column, element.front(), chains.back().Indices.back()});
                chains.push_back({{element.begin(), element.end()}, false});
            }
            Chain& chain = chains.back();
            open = chain.Indices.front() != chain.Indices.back();
            if (!open) {
                chain.Indices.pop_back();
                chain.Closed = true;
            }
        }
        return chains;
    }

    // The cycles of the section's edges, when every vertex joins exactly two
    // and none joins itself; each from its first edge, the way it was written.
    std::optional<std::vector<Chain>> Cycles() const {
        std::vector<std::pair<std::size_t, std::size_t>> ends;  // vertex, edge
        std::vector<std::array<std::size_t, 2>> edges;
        for (std::size_t k = 0; k < starts_.size(); ++k) {
            const auto element = Element(k);
            for (std::size_t i = 0; i + 1 < element.size(); ++i) {
                // An edge from a vertex to itself would list that vertex twice with the same edge,
                // and otherEdge could not tell the two apart.
                if (element[i] == element[i + 1]) return std::nullopt;
                ends.emplace_back(element[i], edges.size());
                ends.emplace_back(element[i + 1], edges.size());
                edges.push_back({element[i], element[i + 1]});
            }
        }
        // Sorting puts the edges of a vertex side by side. Each edge adds two entries, so the
        // count is even and the check can go in pairs; a differing pair means a vertex with one
        // edge, a third equal entry one with more.
        std::sort(ends.begin(), ends.end());
        for (std::size_t i = 0; i < ends.size(); i += 2)
            if (ends[i].first != ends[i + 1].first || (i + 2 < ends.size() && ends[i + 2].first == ends[i].first))
                return std::nullopt;
        const auto otherEdge = [&](std::size_t vertex, std::size_t edge) {
            // Edge 0 is the lowest there is, so this finds the first of the vertex's two entries;
            // the answer is whichever does not name the edge just walked.
            const auto at = std::lower_bound(ends.begin(), ends.end(), std::pair{vertex, std::size_t{0}});
            return at->second == edge ? (at + 1)->second : at->second;
        };
        std::vector<bool> walked(edges.size(), false);
        std::vector<Chain> cycles;
        for (std::size_t first = 0; first < edges.size(); ++first) {
            if (walked[first]) continue;
            Chain& cycle = cycles.emplace_back(Chain{{}, true});
            std::size_t edge = first, from = edges[first][0];
            // Two edges at every vertex mean that the walk cannot get stuck and comes back to its
            // first edge. Edges 0-1, 2-1 and 2-0 give 0, 1, 2, although the second is walked
            // against its written direction.
            while (!walked[edge]) {
                walked[edge] = true;
                cycle.Indices.push_back(from);
                from = edges[edge][0] == from ? edges[edge][1] : edges[edge][0];
                edge = otherEdge(from, edge);
            }
        }
        return cycles;
    }

    void EndSection() {
        std::vector<Break> breaks;
        std::vector<Chain> chains = ChainsInOrder(breaks);
        // Cycles are tried only when file order leaves a chain open. If they work out, they
        // replace all the section's chains and its breaks are dropped without a warning.
        if (std::any_of(chains.begin(), chains.end(), [](const Chain& c) { return !c.Closed; })) {
            if (auto cycles = Cycles()) {
                chains = std::move(*cycles);
            } else if (!breaks.empty()) {
                if (breaks_ == 0) firstBreak_ = breaks.front();
                breaks_ += breaks.size();
            }
        }
        for (const Chain& chain : chains) {
            Track track{
                sectionName_.empty() ? "track" + std::to_string(tracks_.size() + 1) : sectionName_, {}, chain.Closed};
            for (std::size_t index : chain.Indices) track.Points.push_back(vertices_[index]);
            tracks_.push_back(std::move(track));
            sectionName_.clear();  // names the first track only
        }
        // Vertices stay, since indices count through the whole file; only the section's elements
        // are dropped.
        starts_.clear();
        indices_.clear();
    }

    std::string_view fileName_;
    CoordinateCheck check_;
    std::vector<zan::Vector3> vertices_;
    std::vector<Track> tracks_;
    std::string sectionName_;
    std::vector<ElementStart> starts_;  // the section's elements
    std::vector<std::size_t> indices_;
    std::size_t breaks_ = 0;  // elements that started another track after an open chain
    Break firstBreak_;
};

}  // namespace

WorldFile ParseObjWorld(std::string_view text, std::string_view fileName, const ReadingProgress& progress) {
    // The word list is reused from line to line, so the reader keeps numbers and copies of names,
    // not the words themselves.
    ObjTrackReader reader(fileName);
    ForEachLine(WithoutByteOrderMark(text), progress,
                [&](const std::vector<Word>& words, std::size_t line) { reader.Line(words, line); });
    return reader.Finish();
}

}  // namespace host
