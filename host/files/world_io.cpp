#include "host/files/world_io.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <unordered_map>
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

// The words of one line up to a '#' comment.
std::vector<Word> WordsOf(std::string_view line) {
    std::vector<Word> words;
    std::size_t i = 0;
    const auto isSpace = [&](std::size_t at) { return std::isspace(static_cast<unsigned char>(line[at])) != 0; };
    while (i < line.size() && line[i] != '#') {
        if (isSpace(i)) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != '#' && !isSpace(i)) ++i;
        words.push_back({line.substr(start, i - start), start + 1});
    }
    return words;
}

// Runs `onLine(words, lineNumber)` for each line of `text` that has words.
template <class OnLine>
void ForEachLine(std::string_view text, const ReadingProgress& progress, OnLine&& onLine) {
    ProgressTicker ticker(progress, text.size());
    const std::size_t size = text.size();
    std::size_t number = 0;
    while (!text.empty() || number == 0) {
        ticker.At(size - text.size());
        const std::size_t end = std::min(text.find('\n'), text.size());
        ++number;
        const auto words = WordsOf(text.substr(0, end));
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
            EndChain(false);
            pendingName_ = NameOf(words);
        } else if (statement == "l") {
            Polyline(words, line);
        }
    }

    WorldFile Finish() {
        EndChain(false);
        if (tracks_.empty()) ThrowFileError(fileName_, 0, 0, "no polyline (\"l\" line) to read a track from");
        return {std::move(tracks_), std::nullopt, check_.Warnings()};
    }

private:
    // `l` elements joined end to start, not yet a track.
    struct Chain {
        std::string Name;
        std::vector<std::size_t> Indices;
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

    void Polyline(const std::vector<Word>& words, const LineReader& line) {
        if (words.size() < 3) line.Fail(words[0].Column, "a polyline needs at least two vertices");
        std::vector<std::size_t> indices;
        for (std::size_t i = 1; i < words.size(); ++i) indices.push_back(Index(words[i], line));
        if (chain_ && chain_->Indices.back() == indices.front()) {
            chain_->Indices.insert(chain_->Indices.end(), indices.begin() + 1, indices.end());
        } else {
            EndChain(false);
            chain_ = Chain{std::exchange(pendingName_, {}), std::move(indices)};
        }
        if (chain_->Indices.front() == chain_->Indices.back()) {
            chain_->Indices.pop_back();
            EndChain(true);
        }
    }

    void EndChain(bool closed) {
        if (!chain_) return;
        Track track{chain_->Name.empty() ? "track" + std::to_string(tracks_.size() + 1) : chain_->Name, {}, closed};
        for (std::size_t index : chain_->Indices) track.Points.push_back(vertices_[index]);
        tracks_.push_back(std::move(track));
        chain_.reset();
    }

    std::string_view fileName_;
    CoordinateCheck check_;
    std::vector<zan::Vector3> vertices_;
    std::vector<Track> tracks_;
    std::optional<Chain> chain_;
    std::string pendingName_;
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
        if (words.size() != 3) line.Fail(0, "expected \"x y z\", found " + std::to_string(words.size()) + " values");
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

std::string WorldToObj(const World& world) {
    const auto groups = world.GroupsInWorld();
    std::string positions;                                 // each distinct position once, as a `v` line
    std::string faces;                                     // the `g` and `f` lines that refer to them
    std::unordered_map<std::string, std::size_t> numbers;  // `v` line -> its number from 1
    for (EntityHandle handle : groups) {
        const Group& group = world.GetGroup(handle);
        faces += "g " + ObjName(group.Name) + '\n';
        for (EntityHandle polygon : group.Polygons) {
            const auto& vertices = world.GetPolygon(polygon).Vertices;
            if (vertices.size() < 3) {
                faces += "# polygon " + std::to_string(polygon) + " has " + std::to_string(vertices.size()) +
                         " vertices, no face\n";
                continue;
            }
            faces += 'f';
            for (VertexHandle vertex : vertices) {
                const auto& record = world.GetVertex(vertex).Record;
                std::string line = "v " + ShortestText(record[0]) + ' ' + ShortestText(record[1]) + ' ' +
                                   ShortestText(record[2]) + '\n';
                const auto [entry, isNew] = numbers.try_emplace(line, numbers.size() + 1);
                if (isNew) positions += line;
                faces += ' ' + std::to_string(entry->second);
            }
            faces += '\n';
        }
    }
    return "# Meshpatch world: " + CountOf(groups.size(), "group") + ", " + CountOf(numbers.size(), "position") + '\n' +
           positions + faces;
}

}  // namespace host
