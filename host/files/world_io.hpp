// World files: tracks read from JSON, Wavefront OBJ polylines or plain point
// lists, and the groups in the world written as an OBJ mesh. README.md
// describes the formats for users; this is the exact rule.
//
// JSON:        {"tracks": [{"name": "Loop", "cyclic": true, "points": [[x, y, z], ...]}], "lcid": 1033}
//              "name" defaults to "track<k>", "cyclic" to true, "lcid" to
//              leaving the world's locale alone; other keys, and a key twice
//              in one object, are refused, and so is a value nested deeper
//              than kJsonDepthLimit arrays and objects (where the layout
//              wants no array or object at all, that fault is named first).
//              Faults name the line and the column of the value refused.
// OBJ:         `v x y z` and `l i j ...` (1-based or negative relative
//              indices, "i/t" allowed). Consecutive `l` elements chain into
//              one track while each starts at the vertex (by index) where the
//              one before ended and no `o` or `g` comes between them; an
//              element whose last index repeats its chain's first closes the
//              chain and ends it: a closed track without the repeat. A chain
//              that never returns is an open track. So a closed outline may
//              be one `l 1 2 3 1` or one element per edge, `l 1 2` `l 2 3`
//              `l 3 1`. An `o` or `g` name names the next track only, unnamed
//              tracks are "track<k>" (k counting the file's tracks from 1).
//              Other statements are skipped.
// .txt / .xyz: one "x y z" a line, '#' starts a comment, blank lines are
//              skipped; one closed track named after the file's stem.
//
// In every format: a UTF-8 byte-order mark at the start is skipped; numbers
// outside JSON read as strtod reads them, but a coordinate must be finite
// ("nan", "inf" and 1e999 are refused at their line and column). A nonzero
// coordinate below 1e-150 or above 1e150 in magnitude is read but warned
// about (WorldFile::Warnings, one line naming the first): the host squares
// lengths, which then underflow or overflow. Reading checks the whole file
// before anything enters the world.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/framework/world.hpp"

namespace host {

// A file that cannot be read or written; what() is one line naming the file,
// the line (and column when known) and the fault:
//   world.json:3: point 2 of track "A" has 2 coordinates, expected 3
class WorldFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kJsonDepthLimit = 16;

// What a world file holds, before it enters a world.
struct WorldFile {
    std::vector<Track> Tracks;
    std::optional<std::int32_t> Lcid;
    std::vector<std::string> Warnings;  // each one line, "file:line:column: warning: ..."
};

// Told how far a file has been read, in bytes of its size: with read == 0
// at the start, then at least every kProgressStep bytes, and with
// read == size at the end.
using ReadingProgress = std::function<void(std::size_t read, std::size_t size)>;
inline constexpr std::size_t kProgressStep = std::size_t{1} << 20;

// For whoever loads a world: progress while it is read, and the file's
// warnings once it is read. Either may be empty.
struct ReadingWatch {
    ReadingProgress Progress;
    std::function<void(const std::string& warning)> Warning;
};

// By the file's extension, in any letter case: .json, .obj, .txt or .xyz.
// A folder is refused as one.
WorldFile ReadWorldFile(const std::filesystem::path& file, const ReadingProgress& progress = {});
// Reads the file and adds its tracks (and locale) to `world`; returns the
// new tracks' handles in file order.
std::vector<EntityHandle> LoadWorldFile(const std::filesystem::path& file, World& world,
                                        const ReadingWatch& watch = {});
std::vector<EntityHandle> AddToWorld(WorldFile contents, World& world);

// The formats from text; `fileName` names the file in messages.
WorldFile ParseJsonWorld(std::string_view text, std::string_view fileName, const ReadingProgress& progress = {});
WorldFile ParseObjWorld(std::string_view text, std::string_view fileName, const ReadingProgress& progress = {});
WorldFile ParsePointList(std::string_view text, std::string_view fileName, std::string trackName,
                         const ReadingProgress& progress = {});

// The groups in the world, in world order, each as `g <name>` (control
// characters escaped as in file errors, white space then '_'; a name met
// again then gets _2, _3, ..., the first no other group has) with its
// polygons as `f` lines. Every distinct position is one `v` line, written
// before the groups, its numbers in the shortest text that reads back exactly.
// Polygons of fewer than three vertices are noted in a comment only.
std::string WorldToObj(const World& world);

}  // namespace host
