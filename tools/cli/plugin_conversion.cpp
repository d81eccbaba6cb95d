#include "tools/cli/plugin_conversion.hpp"

#include <cstdio>
#include <vector>

#include "conversion/facing_axis.hpp"
#include "host/editor/host_application.hpp"
#include "host/editor/track_names.hpp"
#include "host/files/file_error.hpp"
#include "host/framework/number_text.hpp"
#include "tools/cli/progress_line.hpp"
#include "tools/cli/svg_picture.hpp"

namespace meshpatch {

namespace {

using host::Quoted;

std::string TrackNames(const host::World& world) {
    std::string names;
    for (const std::string& name : host::PickingNames(world)) names += (names.empty() ? "" : ", ") + Quoted(name);
    return names;
}

std::string Duration(std::chrono::duration<double> time) {
    char text[32];
    if (time.count() < 1.0)
        std::snprintf(text, sizeof text, "%.2f ms", time.count() * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f s", time.count());
    return text;
}

// Each triangle is in the group twice, the second time reversed: one copy each.
Picture PictureOf(const host::World& world, const Conversion& conversion) {
    const host::Track& track = world.GetTrack(conversion.Track);
    const host::Group& group = world.GetGroup(conversion.Group);
    Picture picture;
    picture.Title = track.Name + ": " + host::CountOf(conversion.Points, "point") + ", " +
                    host::CountOf(conversion.Triangles(), "triangle") + ", " +
                    host::CountOf(conversion.Polygons, "polygon");
    picture.Outline = track.Points;
    for (std::size_t i = 0; i < group.Polygons.size(); i += 2) {
        const auto& vertices = world.GetPolygon(group.Polygons[i]).Vertices;
        if (vertices.size() != 3) continue;
        auto& triangle = picture.Triangles.emplace_back();
        for (std::size_t k = 0; k < 3; ++k) {
            const auto& record = world.GetVertex(vertices[k]).Record;
            triangle[k] = {record[0], record[1], record[2]};
        }
    }
    return picture;
}

}  // namespace

host::EntityHandle ChooseTrack(const host::World& world, const std::optional<std::string>& name,
                               const std::string& source) {
    const auto tracks = world.Tracks();
    if (tracks.empty()) throw ConversionError(source + " holds no track");
    if (name) {
        host::EntityHandle track = 0;
        try {
            track = host::FindTrackNamed(world, *name);
        } catch (const host::AmbiguousTrackName& ambiguous) {
            throw ConversionError(source + ": " + ambiguous.what());
        }
        if (track == 0)
            throw ConversionError(source + " has no track " + Quoted(*name) + "; its tracks: " + TrackNames(world));
        return track;
    }
    if (tracks.size() > 1)
        throw ConversionError(source + " holds " + std::to_string(tracks.size()) +
                              " tracks; choose one with --track: " + TrackNames(world));
    return tracks.front();
}

Conversion ConvertWithPlugin(const std::shared_ptr<host::World>& world, host::EntityHandle track, bool showProgress) {
    const std::string name = world->GetTrack(track).Name;
    // The plug-in makes an empty group of a track of two points, and fails on one.
    if (const std::size_t points = world->GetTrack(track).Points.size(); points < 3)
        throw ConversionError("track " + Quoted(name) + " has " + std::to_string(points) +
                              (points == 1 ? " point" : " points") + ": a closed track needs at least 3 points");
    std::vector<host::ShownMessageBox> boxes;
    host::HostApplication editor(world);
    editor.Plugin().WatchMessageBoxes([&boxes](const host::ShownMessageBox& box) { boxes.push_back(box); });
    world->Select(host::kSelectionTrack, track);

    Conversion conversion;
    conversion.Track = track;
    conversion.Points = world->GetTrack(track).Points.size();
    const std::size_t errorsBefore = world->Errors().size();
    const std::size_t groupsBefore = world->GroupsInWorld().size();
    {
        // Counting calls costs time on every call: only for a line someone sees.
        std::optional<ProgressLine> progress;
        if (showProgress)
            progress.emplace(host::Escaped(name), static_cast<long>(conversion.Points) - 2,
                             world->Calls().Watch("AddPolygonToGroup"));
        const std::int64_t callsBefore = world->Calls().TotalCount();
        const auto start = std::chrono::steady_clock::now();
        try {
            editor.Plugin().ClickButton();
        } catch (const host::PluginCallFailed& failure) {
            throw ConversionError("converting track " + Quoted(name) + " failed: " + failure.what());
        }
        conversion.Time = std::chrono::steady_clock::now() - start;
        conversion.HostCalls = world->Calls().TotalCount() - callsBefore;
    }

    if (!boxes.empty()) throw ConversionError("the plug-in refused track " + Quoted(name) + ": " + boxes.front().Text);
    if (world->Errors().size() > errorsBefore)
        throw ConversionError("converting track " + Quoted(name) +
                              " failed: " + world->Errors()[errorsBefore].Description);
    const auto groups = world->GroupsInWorld();
    if (groups.size() == groupsBefore)
        throw ConversionError("converting track " + Quoted(name) + " added no group to the world");
    conversion.Group = groups.back();
    conversion.Polygons = world->GetGroup(conversion.Group).Polygons.size();
    return conversion;
}

std::optional<std::string> CrossingWarning(const host::World& world, const Conversion& conversion) {
    const host::Track& track = world.GetTrack(conversion.Track);
    const std::int32_t axis = FacingAxis(track.Points);
    const auto crossing = zan::FirstProperCrossing(zan::ProjectedRing(track.Points, axis));
    if (!crossing) return std::nullopt;
    const std::size_t n = track.Points.size();
    const auto edge = [n](std::size_t i) { return std::to_string(i + 1) + "-" + std::to_string((i + 1) % n + 1); };
    return "track " + Quoted(track.Name) + " crosses itself seen along " + "XYZ"[axis] + ": edge " +
           edge(crossing->first) + " crosses edge " + edge(crossing->second) + "; its triangles overlap or spill";
}

std::string ConversionSvg(const host::World& world, const Conversion& conversion) {
    return SvgPicture(PictureOf(world, conversion));
}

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

std::string Statistics(const Conversion& conversion) {
    char milliseconds[32];
    std::snprintf(milliseconds, sizeof milliseconds, "%.3f",
                  std::chrono::duration<double, std::milli>(conversion.Time).count());
    return "\nhost calls: " + std::to_string(conversion.HostCalls) + "\nconversion ms: " + milliseconds;
}

}  // namespace meshpatch
