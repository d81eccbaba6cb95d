#include "host/editor/track_names.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include "host/files/file_error.hpp"

namespace host {

namespace {

std::vector<EntityHandle> TracksNamed(const World& world, std::string_view name) {
    std::vector<EntityHandle> named;
    for (EntityHandle track : world.Tracks())
        if (world.GetTrack(track).Name == name) named.push_back(track);
    return named;
}

std::string Numbered(std::string_view name, std::size_t k) { return std::string(name) + '#' + std::to_string(k); }

}  // namespace

EntityHandle FindTrackNamed(const World& world, std::string_view name) {
    const auto exact = TracksNamed(world, name);
    if (exact.size() == 1) return exact.front();
    if (exact.size() > 1) {
        std::string choices;
        for (std::size_t k = 1; k <= exact.size(); ++k)
            choices += (k == 1 ? "" : k == exact.size() ? " or " : ", ") + Quoted(Numbered(name, k));
        throw AmbiguousTrackName(Quoted(name) + " names " + std::to_string(exact.size()) + " tracks; pick one as " +
                                 choices);
    }
    const std::size_t hash = name.rfind('#');
    if (hash == std::string_view::npos) return 0;
    const std::string_view digits = name.substr(hash + 1);
    std::size_t k = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
    if (ec != std::errc{} || end != digits.data() + digits.size() || digits.empty() || digits[0] == '0') return 0;
    const auto named = TracksNamed(world, name.substr(0, hash));
    return k <= named.size() ? named[k - 1] : 0;
}

std::string PickingName(const World& world, EntityHandle track) {
    const std::string& name = world.GetTrack(track).Name;
    const auto named = TracksNamed(world, name);
    if (named.size() == 1) return name;
    return Numbered(name, static_cast<std::size_t>(std::find(named.begin(), named.end(), track) - named.begin()) + 1);
}

}  // namespace host
