// Tracks as a user names them, in a session or on the command line. Names
// need not be unique, so a name shared by several tracks is refused as
// ambiguous, and NAME#K picks the K-th track of that name (K from 1, in the
// order the tracks entered the world). A track whose whole name is NAME#K
// goes first: the suffix is only read when no track has the exact name.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "host/framework/world.hpp"

namespace host {

// Several tracks share the name asked for; what() says how to pick one:
//   "A" names 2 tracks; pick one as "A#1" or "A#2"
class AmbiguousTrackName : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The track `name` picks; 0 when there is none. Throws AmbiguousTrackName.
EntityHandle FindTrackNamed(const World& world, std::string_view name);

// The name that picks `track`: its name, or NAME#K when others share it.
std::string PickingName(const World& world, EntityHandle track);

}  // namespace host
