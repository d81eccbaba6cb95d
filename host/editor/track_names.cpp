/*
 * Gives each track a name that picks it alone, and finds the track for a name a user gives.
 * FindTrackNamed tries the picking names first, then refuses a name several tracks share, and only
 * then reads it as NAME#K. Both functions rely on the order of World::Tracks(), which keeps K and
 * the indexes into the names in step.
 */
#include "host/editor/track_names.hpp"

#include <charconv>
#include <map>
#include <set>

#include "host/files/file_error.hpp"

namespace host {

std::vector<std::string> PickingNames(const World& world) {
    const auto tracks = world.Tracks();
    std::map<std::string_view, std::size_t> named;  // how many tracks have each name
    for (EntityHandle track : tracks) ++named[world.GetTrack(track).Name];
    std::set<std::string, std::less<>> taken;  // the numbered names given so far
    std::map<std::string_view, std::size_t> seen;
    std::vector<std::string> names;
    for (EntityHandle track : tracks) {
        const std::string& name = world.GetTrack(track).Name;
        const std::size_t k = ++seen[name];
        if (named[name] == 1) {
            names.push_back(name);
            continue;
        }
        std::string hashes = "#";
        // With tracks A, A and A#1, the first A becomes A##1 and the second A#2.
        while (named.contains(name + hashes + std::to_string(k)) || taken.contains(name + hashes + std::to_string(k)))
            hashes += '#';
        names.push_back(name + hashes + std::to_string(k));
        taken.insert(names.back());
    }
    return names;
}

EntityHandle FindTrackNamed(const World& world, std::string_view name) {
    const auto tracks = world.Tracks();
    const auto names = PickingNames(world);
    std::vector<std::size_t> exact;  // the places of the tracks whose whole name it is
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (names[i] == name) return tracks[i];
        if (world.GetTrack(tracks[i]).Name == name) exact.push_back(i);
    }
    // A name only one track has is its picking name and was returned above, so exact is now empty
    // or holds at least two.
    if (exact.size() > 1) {
        std::string choices;
        for (std::size_t k = 0; k < exact.size(); ++k)
            choices += (k == 0 ? "" : k + 1 == exact.size() ? " or " : ", ") + Quoted(names[exact[k]]);
        throw AmbiguousTrackName(Quoted(name) + " names " + std::to_string(exact.size()) + " tracks; pick one as " +
                                 choices);
    }
    const std::size_t hash = name.rfind('#');
    if (hash == std::string_view::npos) return 0;
    const std::string_view digits = name.substr(hash + 1);
    std::size_t k = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
    // Refuses A#, A#0, A#01, A#1x and a number too large for size_t.
    if (ec != std::errc{} || end != digits.data() + digits.size() || digits.empty() || digits[0] == '0') return 0;
    // k drops only at tracks of that name, so a K beyond their count falls through to 0.
    for (EntityHandle track : tracks)
        if (world.GetTrack(track).Name == name.substr(0, hash) && --k == 0) return track;
    return 0;
}

}  // namespace host
