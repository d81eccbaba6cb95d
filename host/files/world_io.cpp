#include "host/files/world_io.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <utility>

#include "host/files/file_error.hpp"
#include "host/files/world_reading.hpp"
#include "host/framework/number_text.hpp"

namespace host {

std::string_view WithoutByteOrderMark(std::string_view text) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    return text.starts_with(mark) ? text.substr(mark.size()) : text;
}

double CoordinateCheck::Take(double value, std::string_view text, const TextPlace& place) {
    if (!std::isfinite(value))
        ThrowFileError(fileName_, place.Line, place.Column, QuotedShort(text) + " is not a finite number");
    const double magnitude = std::fabs(value);
    if (value != 0.0 && (magnitude < kTiny || magnitude > kHuge) && outOfRange_++ == 0) {
        first_ = text;
        firstTiny_ = magnitude < kTiny;
        firstPlace_ = place;
    }
    return value;
}

std::vector<std::string> CoordinateCheck::Warnings() const {
    if (outOfRange_ == 0) return {};
    const std::string place = std::string(fileName_) + ':' + std::to_string(firstPlace_.Line) + ':' +
                              std::to_string(firstPlace_.Column);
    const std::string others = outOfRange_ == 1 ? "" : " (and " + std::to_string(outOfRange_ - 1) + " more)";
    return {place + ": warning: coordinate " + QuotedShort(first_) + others +
            (firstTiny_ ? " is nonzero and below 1e-150 in magnitude: the host's squared lengths underflow"
                        : " is above 1e150 in magnitude: the host's squared lengths overflow") +
            ", and the angles it computes from them are meaningless"};
}

namespace {

// A word of a line and the column (from 1) where it starts.
struct Word {
    std::string_view Text;
    std::size_t Column;
};

// White space as the C locale has it: a file's words never depend on the
// process's locale, and cost no call a character.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The words of one line up to a '#' comment, into `words`.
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

class LineReader {
public:
    LineReader(std::string_view fileName, std::size_t line, CoordinateCheck& check)
        : fileName_(fileName), line_(line), check_(check) {}

    [[noreturn]] void Fail(std::size_t column, std::string_view fault) const {
        ThrowFileError(fileName_, line_, column, fault);
    }
    double Number(const Word& word) const {
        if (auto value = ParseDouble(word.Text)) return check_.Take(*value, word.Text, {line_, word.Column});
        Fail(word.Column, QuotedShort(word.Text) + " is not a number");
    }
    zan::Vector3 Point(const std::vector<Word>& words, std::size_t first) const {
        return {Number(words[first]), Number(words[first + 1]), Number(words[first + 2])};
    }

private:
    std::string_view fileName_;
    std::size_t line_;
    CoordinateCheck& check_;
};

// The `l` elements of an OBJ file, section by section (an `o` or `g` line
// starts a section and names its first track): chained end to start in file
// order, or, where that leaves a chain open and every vertex of the section
// joins exactly two edges, around the cycles the edges make.
class ObjTrackReader {
public:
    explicit ObjTrackReader(std::string_view fileName) : fileName_(fileName), check_(fileName) {}

    void Line(const std::vector<Word>& words, std::size_t number) {
        const LineReader line(fileName_, number, check_);
        const std::string_view statement = words[0].Text;
        if (statement == "v") {
            if (words.size() < 4) line.Fail(words[0].Column, "a vertex needs x, y and z");
            vertices_.push_back(line.Point(words, 1));
        } else if (statement == "o" || statement == "g") {
            EndSection();
            sectionName_ = NameOf(words);
        } else if (statement == "l") {
            if (words.size() < 3) line.Fail(words[0].Column, "a polyline needs at least two vertices");
            starts_.push_back({indices_.size(), number, words[1].Column});
            for (std::size_t i = 1; i < words.size(); ++i) indices_.push_back(Index(words[i], line));
        }
    }

    WorldFile Finish() {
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
        const char* first = words[1].Text.data();
        const char* last = words.back().Text.data() + words.back().Text.size();
        return std::string(first, last);
    }

    std::size_t Index(const Word& word, const LineReader& line) const {
        const std::string_view digits = word.Text.substr(0, word.Text.find('/'));
        long long index = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (ec != std::errc{} || end != digits.data() + digits.size() || digits.empty())
            line.Fail(word.Column, QuotedShort(word.Text) + " is not a vertex index");
        const auto count = static_cast<long long>(vertices_.size());
        if (index == 0 || index > count || -index > count)
            line.Fail(word.Column, "vertex " + std::string(digits) + " is not defined (" + std::to_string(count) +
                                       " vertices so far)");
        return static_cast<std::size_t>(index > 0 ? index - 1 : count + index);
    }

    std::span<const std::size_t> Element(std::size_t k) const {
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
            if (open && chains.back().Indices.back() == element.front()) {
                chains.back().Indices.insert(chains.back().Indices.end(), element.begin() + 1, element.end());
            } else {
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
                if (element[i] == element[i + 1]) return std::nullopt;
                ends.emplace_back(element[i], edges.size());
                ends.emplace_back(element[i + 1], edges.size());
                edges.push_back({element[i], element[i + 1]});
            }
        }
        std::sort(ends.begin(), ends.end());
        for (std::size_t i = 0; i < ends.size(); i += 2)
            if (ends[i].first != ends[i + 1].first || (i + 2 < ends.size() && ends[i + 2].first == ends[i].first))
                return std::nullopt;
        const auto otherEdge = [&](std::size_t vertex, std::size_t edge) {
            const auto at = std::lower_bound(ends.begin(), ends.end(), std::pair{vertex, std::size_t{0}});
            return at->second == edge ? (at + 1)->second : at->second;
        };
        std::vector<bool> walked(edges.size(), false);
        std::vector<Chain> cycles;
        for (std::size_t first = 0; first < edges.size(); ++first) {
            if (walked[first]) continue;
            Chain& cycle = cycles.emplace_back(Chain{{}, true});
            std::size_t edge = first, from = edges[first][0];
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

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// In pieces, so that a pipe reads as well as a file.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) ThrowFileError(file.string(), 0, 0, std::string("cannot open: ") + std::strerror(errno));
    std::string contents;
    std::error_code unknownSize;
    if (const auto size = std::filesystem::file_size(file, unknownSize); !unknownSize)
        contents.reserve(static_cast<std::size_t>(size));
    std::vector<char> piece(std::size_t{1} << 16);
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0)
        contents.append(piece.data(), static_cast<std::size_t>(in.gcount()));
    if (in.bad()) ThrowFileError(file.string(), 0, 0, "cannot read");
    return contents;
}

std::string ObjName(const std::string& name) {
    if (name.empty()) return "unnamed";
    std::string safe = Escaped(name);
    std::replace_if(
        safe.begin(), safe.end(), [](unsigned char c) { return std::isspace(c) != 0; }, '_');
    return safe;
}

// The `g` names of the groups, each different, so that importers keep the
// groups apart: a name met again gets _2, _3, ... (the first that no group has).
std::vector<std::string> ObjNames(const World& world, const std::vector<EntityHandle>& groups) {
    std::vector<std::string> names;
    for (EntityHandle group : groups) names.push_back(ObjName(world.GetGroup(group).Name));
    std::set<std::string, std::less<>> taken(names.begin(), names.end());
    std::set<std::string, std::less<>> given;
    for (std::string& name : names) {
        if (given.insert(name).second) continue;
        std::string numbered;
        for (std::size_t k = 2; taken.contains(numbered = name + '_' + std::to_string(k)); ++k) {
        }
        taken.insert(numbered);
        given.insert(numbered);
        name = std::move(numbered);
    }
    return names;
}

}  // namespace

WorldFile ParseObjWorld(std::string_view text, std::string_view fileName, const ReadingProgress& progress) {
    ObjTrackReader reader(fileName);
    ForEachLine(WithoutByteOrderMark(text), progress,
                [&](const std::vector<Word>& words, std::size_t line) { reader.Line(words, line); });
    return reader.Finish();
}

WorldFile ParsePointList(std::string_view text, std::string_view fileName, std::string trackName,
                         const ReadingProgress& progress) {
    Track track{std::move(trackName), {}, true};
    CoordinateCheck check(fileName);
    ForEachLine(WithoutByteOrderMark(text), progress, [&](const std::vector<Word>& words, std::size_t number) {
        const LineReader line(fileName, number, check);
        if (words.size() != 3) line.Fail(0, "expected \"x y z\", found " + CountOf(words.size(), "value"));
        track.Points.push_back(line.Point(words, 0));
    });
    if (track.Points.empty()) ThrowFileError(fileName, 0, 0, "no points");
    return {{std::move(track)}, std::nullopt, check.Warnings()};
}

WorldFile ReadWorldFile(const std::filesystem::path& file, const ReadingProgress& progress) {
    const std::string extension = LowerCase(file.extension().string());
    const std::string name = file.string();
    std::error_code ignored;
    if (std::filesystem::is_directory(file, ignored)) ThrowFileError(name, 0, 0, "is a folder, not a world file");
    if (extension == ".json") return ParseJsonWorld(ReadText(file), name, progress);
    if (extension == ".obj") return ParseObjWorld(ReadText(file), name, progress);
    if (extension == ".txt" || extension == ".xyz")
        return ParsePointList(ReadText(file), name, file.stem().string(), progress);
    ThrowFileError(name, 0, 0,
                   "unknown kind of world file " + Quoted(extension) + " (expected .json, .obj, .txt or .xyz)");
}

std::vector<EntityHandle> LoadWorldFile(const std::filesystem::path& file, World& world, const ReadingWatch& watch) {
    WorldFile contents = ReadWorldFile(file, watch.Progress);
    if (watch.Warning)
        for (const auto& warning : contents.Warnings) watch.Warning(warning);
    return AddToWorld(std::move(contents), world);
}

std::vector<EntityHandle> AddToWorld(WorldFile contents, World& world) {
    std::vector<EntityHandle> added;
    for (auto& track : contents.Tracks)
        added.push_back(world.AddTrack(std::move(track.Name), std::move(track.Points), track.Cyclic));
    if (contents.Lcid) world.SetLcid(*contents.Lcid);
    return added;
}

namespace {

// Each distinct position's number from 1, in the order first met, where
// positions whose `v` lines read alike are one. Keyed on the coordinates'
// bits, which differ exactly when their shortest texts do, but for NaN, whose
// text keeps the sign alone. Open addressing over the numbers, the keys in
// the order of their numbers: no allocation a position, and a table small
// enough for 10^6 positions met six times each.
class PositionNumbers {
public:
    // The position's number, and whether it is met for the first time.
    std::pair<std::size_t, bool> Number(const zan::VertexRecord& record) {
        if (2 * (keys_.size() + 1) > slots_.size()) Grow();
        const Key key = KeyOf(record);
        std::uint32_t& slot = SlotFor(key);
        if (slot != 0) return {slot, false};
        keys_.push_back(key);
        slot = static_cast<std::uint32_t>(keys_.size());
        return {slot, true};
    }
    std::size_t Count() const { return keys_.size(); }

private:
    using Key = std::array<std::uint64_t, 3>;

    static std::uint64_t BitsOf(double value) {
        if (std::isnan(value)) value = std::copysign(std::numeric_limits<double>::quiet_NaN(), value);
        return std::bit_cast<std::uint64_t>(value);
    }
    static Key KeyOf(const zan::VertexRecord& record) {
        return {BitsOf(record[0]), BitsOf(record[1]), BitsOf(record[2])};
    }
    // SplitMix64's finalizer on each word in turn: every bit of the key
    // reaches the low bits the table is indexed by.
    static std::size_t HashOf(const Key& key) {
        std::uint64_t hash = 0;
        for (std::uint64_t word : key) {
            hash ^= word;
            hash = (hash ^ (hash >> 30)) * 0xBF58476D1CE4E5B9u;
            hash = (hash ^ (hash >> 27)) * 0x94D049BB133111EBu;
            hash ^= hash >> 31;
        }
        return static_cast<std::size_t>(hash);
    }
    // Word by word: std::array's == calls memcmp.
    static bool SameKey(const Key& a, const Key& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
    // The slot holding the number of `key`, or the free slot where it goes.
    std::uint32_t& SlotFor(const Key& key) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = HashOf(key) & mask;; at = (at + 1) & mask)
            if (slots_[at] == 0 || SameKey(keys_[slots_[at] - 1], key)) return slots_[at];
    }
    void Grow() {
        slots_.assign(std::max<std::size_t>(64, 2 * slots_.size()), 0);
        for (std::size_t number = 1; number <= keys_.size(); ++number)
            SlotFor(keys_[number - 1]) = static_cast<std::uint32_t>(number);
    }

    std::vector<std::uint32_t> slots_;  // numbers; 0: free
    std::vector<Key> keys_;             // key of number k at k - 1
};

void AppendNumber(std::string& text, std::size_t number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, end);
}

// "v", three numbers of at most 24 characters each after a space, "\n".
constexpr std::size_t kLongestPositionLine = 1 + 3 * 25 + 1;

void AppendPosition(std::string& text, const zan::VertexRecord& record) {
    text += 'v';
    for (int axis = 0; axis < 3; ++axis) {
        text += ' ';
        AppendShortestText(text, record[axis]);
    }
    text += '\n';
}

// The polygons of the groups in world order that make faces, those of fewer
// than three vertices noted only.
template <class OnGroup, class OnFace, class OnShortPolygon>
void ForEachPolygon(const World& world, const std::vector<EntityHandle>& groups, OnGroup&& onGroup, OnFace&& onFace,
                    OnShortPolygon&& onShortPolygon) {
    for (EntityHandle handle : groups) {
        const Group& group = world.GetGroup(handle);
        onGroup(group);
        for (EntityHandle polygon : group.Polygons) {
            const auto& vertices = world.GetPolygon(polygon).Vertices;
            if (vertices.size() < 3)
                onShortPolygon(polygon, vertices.size());
            else
                onFace(vertices);
        }
    }
}

}  // namespace

// Two passes: the first numbers the positions, so that the header can count
// them and the text be written once into room reserved for it.
std::string WorldToObj(const World& world) {
    const auto groups = world.GroupsInWorld();
    PositionNumbers numbers;
    std::vector<std::uint32_t> corners;               // each face corner's position number, in order
    std::vector<const zan::VertexRecord*> firstSeen;  // each position where it is met first
    std::size_t faces = 0;
    ForEachPolygon(
        world, groups, [](const Group&) {},
        [&](const VertexHandles& vertices) {
            ++faces;
            for (VertexHandle vertex : vertices) {
                const auto& record = world.GetVertex(vertex).Record;
                const auto [number, isNew] = numbers.Number(record);
                if (isNew) firstSeen.push_back(&record);
                corners.push_back(static_cast<std::uint32_t>(number));
            }
        },
        [](EntityHandle, std::size_t) {});

    std::string obj = "# Meshpatch world: " + CountOf(groups.size(), "group") + ", " +
                      CountOf(numbers.Count(), "position") + '\n';
    // Room enough but for names and notes: pages reserved and never written cost nothing.
    const std::size_t numberWidth = std::to_string(numbers.Count()).size() + 1;
    obj.reserve(obj.size() + firstSeen.size() * kLongestPositionLine + corners.size() * numberWidth + 2 * faces);
    for (const zan::VertexRecord* record : firstSeen) AppendPosition(obj, *record);
    auto corner = corners.begin();
    const auto names = ObjNames(world, groups);
    auto name = names.begin();
    ForEachPolygon(
        world, groups, [&](const Group&) { obj += "g " + *name++ + '\n'; },
        [&](const VertexHandles& vertices) {
            obj += 'f';
            for (std::size_t k = 0; k < vertices.size(); ++k) {
                obj += ' ';
                AppendNumber(obj, *corner++);
            }
            obj += '\n';
        },
        [&](EntityHandle polygon, std::size_t vertices) {
            obj += "# polygon " + std::to_string(polygon) + " has " + std::to_string(vertices) + " vertices, no face\n";
        });
    return obj;
}

}  // namespace host
