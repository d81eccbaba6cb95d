/*
 * Runs the plug-in on one track inside a host application and describes the result as warnings, an
 * SVG picture and text lines. A track is picked by ChooseTrack, and ConvertWithPlugin selects it,
 * clicks the button and finds the outcome by comparing the world before and after. The Conversion
 * it returns holds handles and counts but no geometry, so the functions that report on it need the
 * same world again. Failures leave as ConversionError, with the track or the source named in the
 * message.
 */
#include "tools/cli/plugin_conversion.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "conversion/facing_axis.hpp"
#include "host/editor/host_application.hpp"
#include "host/editor/track_names.hpp"
#include "host/files/file_error.hpp"
#include "host/files/world_reading.hpp"
#include "host/framework/number_text.hpp"
#include "tools/cli/svg_picture.hpp"

namespace meshpatch {

namespace {

using host::Quoted;

// Lists the names that PickingNames gives, so that an error message shows the user what to write
// after --track.
std::string TrackNames(const host::World& world) {
    std::string names;
    for (const std::string& name : host::PickingNames(world)) names += (names.empty() ? "" : ", ") + Quoted(name);
    return names;
}

// Below one second the time is shown in milliseconds: 0.0125 s gives "12.50 ms", while 2.5 s gives
// "2.50 s".
std::string Duration(std::chrono::duration<double> time) {
    char text[32];
    if (time.count() < 1.0)
        std::snprintf(text, sizeof text, "%.2f ms", time.count() * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f s", time.count());
    return text;
}

// Each triangle is in the group twice, the second time reversed: one copy each.
template <class OnTriangle>
void ForEachTriangle(const host::World& world, const Conversion& conversion, OnTriangle&& onTriangle) {
    const host::Group& group = world.GetGroup(conversion.Group);
    // Steps over the reversed copies, which relies on the two copies standing side by side: of
    // four polygons, 0 and 2 are taken. A plug-in that wrote all fronts first and then all backs
    // would break this.
    for (std::size_t i = 0; i < group.Polygons.size(); i += 2) {
        const auto& vertices = world.GetPolygon(group.Polygons[i]).Vertices;
        // Such a polygon is passed over, so the callback may run fewer times than half the polygon
        // count.
        if (vertices.size() != 3) continue;
        std::array<zan::Vector3, 3> corners;
        for (std::size_t k = 0; k < 3; ++k) {
            const auto& record = world.GetVertex(vertices[k]).Record;
            corners[k] = {record[0], record[1], record[2]};
        }
        onTriangle(corners);
    }
}

Picture PictureOf(const host::World& world, const Conversion& conversion) {
    const host::Track& track = world.GetTrack(conversion.Track);
    Picture picture;
    picture.Title = track.Name + ": " + host::CountOf(conversion.Points, "point") + ", " +
                    host::CountOf(conversion.Triangles(), "triangle") + ", " +
                    host::CountOf(conversion.Polygons, "polygon");
    picture.Outline = track.Points;
    picture.Axis = conversion.Axis;
    picture.Crossing = conversion.Crossing;
    ForEachTriangle(world, conversion,
                    [&](const std::array<zan::Vector3, 3>& corners) { picture.Triangles.push_back(corners); });
    return picture;
}

// Turns a zero-based edge into the one-based numbers of its two points. The last edge closes the
// ring: with n = 5, edge 0 is "1-2" and edge 4 is "5-1".
std::string EdgeName(std::size_t i, std::size_t n) {
    return std::to_string(i + 1) + "-" + std::to_string((i + 1) % n + 1);
}

// Why an outline seen along its axis has no area, if it has none.
std::optional<std::string> WithoutArea(const std::vector<zan::PlanePoint>& ring) {
    const auto differs = [&](const zan::PlanePoint& p) { return p.x != ring[0].x || p.y != ring[0].y; };
    // A line needs two different points. Without this search a repeat of ring[0] could be the
    // second one, and Orient would then be 0 for every point.
    const auto other = std::find_if(ring.begin(), ring.end(), differs);
    if (other == ring.end()) return "its points are all at one place";
    if (std::all_of(ring.begin(), ring.end(), [&](const auto& p) { return zan::Orient(ring[0], *other, p) == 0; }))
        return "its points all lie on one line";
    return std::nullopt;
}

}  // namespace

std::vector<std::string> ConversionWarnings(const host::World& world, const Conversion& conversion) {
    const host::Track& track = world.GetTrack(conversion.Track);
    // The axis is an index from 0 to 2 into "XYZ".
    const std::string seen = std::string(" seen along ") + "XYZ"[conversion.Axis];
    std::vector<std::string> warnings;
    // Added before the range test below, so that this warning is given even when the area cannot
    // be judged.
    if (conversion.Crossing)
        warnings.push_back("track " + Quoted(track.Name) + " crosses itself" + seen + ": edge " +
                           EdgeName(conversion.Crossing->first, conversion.Points) + " crosses edge " +
                           EdgeName(conversion.Crossing->second, conversion.Points) +
                           "; its triangles overlap or spill");
    // Beyond the host's range the products underflow or overflow, and no sign says anything (the reader warned).
    const auto inRange = [](double v) {
        // Zero is exact and does no harm, though it is smaller than kTiny.
        return v == 0.0 ||
               (std::fabs(v) >= host::CoordinateCheck::kTiny && std::fabs(v) <= host::CoordinateCheck::kHuge);
    };
    if (!std::all_of(track.Points.begin(), track.Points.end(),
                     [&](const zan::Vector3& p) { return std::all_of(p.begin(), p.end(), inRange); }))
        return warnings;
    std::size_t flat = 0;
    ForEachTriangle(world, conversion, [&](const std::array<zan::Vector3, 3>& corners) {
        const auto drop = [&](const zan::Vector3& p) { return zan::DropAxis(p, conversion.Axis); };
        // Adds 1 for a triangle whose corners lie on one line once the axis is dropped, and 0
        // otherwise.
        flat += zan::Orient(drop(corners[0]), drop(corners[1]), drop(corners[2])) == 0;
    });
    if (flat == 0) return warnings;
    const std::string triangles = host::CountOf(conversion.Triangles(), "triangle");
    // If the whole outline is flat, as with (0,0), (1,0), (2,0), one warning gives that as the
    // cause; otherwise the flat triangles are counted.
    if (const auto why = WithoutArea(zan::ProjectedRing(track.Points, conversion.Axis)))
        warnings.push_back("track " + Quoted(track.Name) + " has no area" + seen + ": " + *why + "; its " + triangles +
                           (conversion.Triangles() == 1 ? " has" : " have") + " none either");
    else
        warnings.push_back("track " + Quoted(track.Name) + ": " + std::to_string(flat) + " of its " + triangles +
                           (flat == 1 ? " has" : " have") + " no area (corners on one line" + seen + ")");
    return warnings;
}

host::EntityHandle ChooseTrack(const host::World& world, const std::optional<std::string>& name,
                               const std::string& source) {
    const auto tracks = world.Tracks();
    if (tracks.empty()) throw ConversionError(source + " holds no track");
    if (name) {
        host::EntityHandle track = 0;
        try {
            // A handle of 0 stands for no match. Several matches come as an exception, which is
            // turned into a ConversionError naming the source.
            track = host::FindTrackNamed(world, *name);
        } catch (const host::AmbiguousTrackName& ambiguous) {
            throw ConversionError(source + ": " + ambiguous.what());
        }
        if (track == 0)
            throw ConversionError(source + " has no track " + Quoted(*name) + "; its tracks: " + TrackNames(world));
        return track;
    }
    // No track is picked silently: the user has to name one, and the message lists the names.
    if (tracks.size() > 1)
        throw ConversionError(source + " holds " + std::to_string(tracks.size()) +
                              " tracks; choose one with --track: " + TrackNames(world));
    return tracks.front();
}

// The click returns no result, so success is read from the world: no message box, no new host
// error and one more group. The counts taken beforehand set this conversion apart from earlier
// ones in the same world, as --all makes them.
Conversion ConvertWithPlugin(const std::shared_ptr<host::World>& world, host::EntityHandle track,
                             host::StepProgress* progress) {
    const std::string name = world->GetTrack(track).Name;
    // The plug-in makes an empty group of a track of two points, and fails on one.
    if (const std::size_t points = world->GetTrack(track).Points.size(); points < 3)
        throw ConversionError("track " + Quoted(name) + " has " + std::to_string(points) +
                              (points == 1 ? " point" : " points") + ": a closed track needs at least 3 points");
    // Declared before the editor and so destroyed after it, because the callback below holds a
    // reference to this vector.
    std::vector<host::ShownMessageBox> boxes;
    host::HostApplication editor(world);
    editor.Plugin().WatchMessageBoxes([&boxes](const host::ShownMessageBox& box) { boxes.push_back(box); });
    // The selection is how the plug-in learns which track to convert, so it has to come before the
    // click.
    world->Select(host::kSelectionTrack, track);

    Conversion conversion;
    conversion.Track = track;
    conversion.Points = world->GetTrack(track).Points.size();
    const std::size_t errorsBefore = world->Errors().size();
    const std::size_t groupsBefore = world->GroupsInWorld().size();
    {
        // Counting calls costs time on every call: only for a line someone sees.
        const host::ShownStep step(
            progress, progress ? host::ClickMeasures(*world, track) : std::vector<host::ProgressMeasure>{});
        const std::int64_t callsBefore = world->Calls().TotalCount();
        // Started after the progress measures are set up, so their cost is not counted in the
        // conversion's time.
        const auto start = std::chrono::steady_clock::now();
        try {
            editor.Plugin().ClickButton();
        } catch (const host::PluginCallFailed& failure) {
            throw ConversionError("converting track " + Quoted(name) + " failed: " + failure.what());
        }
        conversion.Time = std::chrono::steady_clock::now() - start;
        // The world counts calls over its whole life, hence the difference.
        conversion.HostCalls = world->Calls().TotalCount() - callsBefore;
    }

    // A box is tested for first because its text is the plug-in's own reason; the missing group
    // would only be a consequence. Just the first box is quoted.
    if (!boxes.empty()) throw ConversionError("the plug-in refused track " + Quoted(name) + ": " + boxes.front().Text);
    // The old count is also the index of the first new error: with 2 errors before, it is
    // Errors()[2].
    if (world->Errors().size() > errorsBefore)
        throw ConversionError("converting track " + Quoted(name) +
                              " failed: " + world->Errors()[errorsBefore].Description);
    const auto groups = world->GroupsInWorld();
    if (groups.size() == groupsBefore)
        throw ConversionError("converting track " + Quoted(name) + " added no group to the world");
    // The newest group is taken to be the last in the list.
    conversion.Group = groups.back();
    // Both copies of each triangle are counted here.
    conversion.Polygons = world->GetGroup(conversion.Group).Polygons.size();
    // The axis check and the crossing check sweep the edges: no count to show, only their time.
    const host::ShownStep checking(progress, "checking " + host::Escaped(name) + " for crossing edges");
    const auto& points = world->GetTrack(track).Points;
    // The axis is worked out again from the track's points, as the click hands none back.
    const zan::FacingAxis facing = FacingAxis(points);
    conversion.Axis = facing.axis;
    // A clean ring has been swept already, and crosses nowhere.
    if (!facing.clean) conversion.Crossing = zan::FirstProperCrossing(zan::ProjectedRing(points, conversion.Axis));
    return conversion;
}

std::string ConversionSvg(const host::World& world, const Conversion& conversion) {
    return SvgPicture(PictureOf(world, conversion));
}

// The line has no line end, so that Convert can append the statistics. Names are escaped, and
// paths use forward slashes on Windows too.
std::string Summary(const host::World& world, const Conversion& conversion,
                    const std::vector<std::filesystem::path>& files) {
    std::string summary = host::Escaped(world.GetTrack(conversion.Track).Name) + ": " +
                          host::CountOf(conversion.Points, "point") + " -> " +
                          host::CountOf(conversion.Triangles(), "triangle") + " (" +
                          host::CountOf(conversion.Polygons, "polygon") + " in " +
                          host::Escaped(world.GetGroup(conversion.Group).Name) + "), " + Duration(conversion.Time) +
                          "; wrote ";
    for (std::size_t k = 0; k < files.size(); ++k) summary += (k == 0 ? "" : ", ") + files[k].generic_string();
    return summary;
}

// Starts with a line break because it is appended to a summary, and has none at the end because
// the caller adds it. The time is in milliseconds whatever its size, unlike in Duration.
std::string Statistics(const Conversion& conversion) {
    char milliseconds[32];
    std::snprintf(milliseconds, sizeof milliseconds, "%.3f",
                  std::chrono::duration<double, std::milli>(conversion.Time).count());
    return "\nhost calls: " + std::to_string(conversion.HostCalls) + "\nconversion ms: " + milliseconds;
}

}  // namespace meshpatch
