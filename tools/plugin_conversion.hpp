// One conversion the way a user of the editor makes it: the track selected in
// the world, the plug-in's button pressed, the new group read from the world.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/world.hpp"

namespace meshpatch {

// A conversion that ended without a group: the plug-in's message box text for
// a refused selection, or the description of the error it reported.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Conversion {
    host::EntityHandle Track = 0;
    host::EntityHandle Group = 0;  // in the world
    std::size_t Points = 0;
    std::size_t Polygons = 0;
    std::size_t Triangles() const { return Polygons / 2; }  // each triangle is two polygons
    std::chrono::duration<double> Time{};
};

// The track to convert among the world's tracks: the one named `name`, or the
// only one. Throws ConversionError naming the tracks there are otherwise;
// `source` names where the tracks came from.
host::EntityHandle ChooseTrack(const host::World& world, const std::optional<std::string>& name,
                               const std::string& source);

// Loads the plug-in into an editor over `world` and has it convert `track`.
// With `showProgress`, a long conversion reports on the error stream.
Conversion ConvertWithPlugin(const std::shared_ptr<host::World>& world, host::EntityHandle track, bool showProgress);

// For a track whose edges cross, seen along the axis the conversion used, a
// warning naming the first crossing by point numbers: such an outline has no
// right filling, and its triangles overlap or spill.
std::optional<std::string> CrossingWarning(const host::World& world, const Conversion& conversion);

// Writes the world's groups as OBJ and, when asked, the picture of the
// conversion, both or neither; returns the one-line summary of both.
std::string WriteConversion(const host::World& world, const Conversion& conversion,
                            const std::filesystem::path& obj, const std::optional<std::filesystem::path>& svg);

}  // namespace meshpatch
