// World files: tracks read from JSON, Wavefront OBJ polylines or plain point
// lists, and the groups in the world written as an OBJ mesh.
//
// JSON:        {"tracks": [{"name": "Loop", "cyclic": true, "points": [[x, y, z], ...]}], "lcid": 1033}
//              "name" defaults to "track<k>", "cyclic" to true, "lcid" to
//              leaving the world's locale alone; other keys are refused.
// OBJ:         `v x y z` and `l i j ...` (1-based or negative relative
//              indices, "i/t" allowed); a polyline whose last index repeats
//              its first is a closed track without the repeat, others are
//              open; an `o` or `g` name names the next `l` only, unnamed
//              tracks are "track<k>" (k counting the file's tracks from 1).
//              Other statements are skipped.
// .txt / .xyz: one "x y z" a line, '#' starts a comment, blank lines are
//              skipped; one closed track named after the file's stem.
//
// Numbers outside JSON read as strtod reads them ("nan" and "inf" too).
// Reading checks the whole file before anything enters the world.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/world.hpp"

namespace host {

// A file that cannot be read or written; what() is one line naming the file,
// the line (and column when known) and the fault:
//   world.json:3: point 2 of track "A" has 2 coordinates, expected 3
class WorldFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a world file holds, before it enters a world.
struct WorldFile {
    std::vector<Track> Tracks;
    std::optional<std::int32_t> Lcid;
};

// By the file's extension, in any letter case: .json, .obj, .txt or .xyz.
WorldFile ReadWorldFile(const std::filesystem::path& file);
// Reads the file and adds its tracks (and locale) to `world`; returns the
// new tracks' handles in file order.
std::vector<EntityHandle> LoadWorldFile(const std::filesystem::path& file, World& world);
std::vector<EntityHandle> AddToWorld(WorldFile contents, World& world);

// The formats from text; `fileName` names the file in messages.
WorldFile ParseJsonWorld(std::string_view text, std::string_view fileName);
WorldFile ParseObjWorld(std::string_view text, std::string_view fileName);
WorldFile ParsePointList(std::string_view text, std::string_view fileName, std::string trackName);

// The groups in the world, in world order, each as `g <name>` (control
// characters escaped as in file errors, white space then '_') with its
// polygons as `f` lines. Every distinct position is one `v` line, written
// before the groups, its numbers in the shortest text that reads back exactly.
// Polygons of fewer than three vertices are noted in a comment only.
std::string WorldToObj(const World& world);

}  // namespace host
