// One conversion the way a user of the editor makes it: the track selected in
// the world, the plug-in's button pressed, the new group read from the world.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/facing_axis.hpp"
#include "host/editor/step_progress.hpp"
#include "host/framework/world.hpp"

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
    std::int64_t HostCalls = 0;                 // the host's calls while the button was pressed
    std::int32_t Axis = 2;                      // the outline is seen along it, as the conversion saw it
    std::optional<zan::EdgeCrossing> Crossing;  // its first crossing, seen so
};

// The track to convert among the world's tracks: the one `name` picks
// (host/editor/track_names.hpp: NAME, or NAME#K among several of that name), or the
// only one. Throws ConversionError naming the tracks there are otherwise, or
// saying how to pick among tracks that share the name; `source` names where
// the tracks came from.
host::EntityHandle ChooseTrack(const host::World& world, const std::optional<std::string>& name,
                               const std::string& source);

// Loads the plug-in into an editor over `world` and has it convert `track`,
// shown to `progress` (may be null) as it runs; then looks at the outline as
// the conversion saw it, for its axis and crossing. A track of fewer than 3
// points is refused before the plug-in sees it.
Conversion ConvertWithPlugin(const std::shared_ptr<host::World>& world, host::EntityHandle track,
                             host::StepProgress* progress);

// What the user should know of a conversion's outline, one line each: its
// first crossing by point numbers (such an outline has no right filling, and
// its triangles overlap or spill), and triangles without area (all points on
// one line or at one place, or some corners on one line).
std::vector<std::string> ConversionWarnings(const host::World& world, const Conversion& conversion);

// The picture of the conversion, an SVG document.
std::string ConversionSvg(const host::World& world, const Conversion& conversion);

// The conversion in one line, track and group names escaped:
//   Star: 10 points -> 8 triangles (16 polygons in Star_2_Pols), 1.20 ms; wrote star.mesh.obj, star.svg
std::string Summary(const host::World& world, const Conversion& conversion,
                    const std::vector<std::filesystem::path>& files);

// For --stats, after the summary line:
//   host calls: 1234
//   conversion ms: 1.204
std::string Statistics(const Conversion& conversion);

}  // namespace meshpatch
