// Tracks as a user names them, in a session or on the command line. Names
// need not be unique, so every track also has a picking name, different from
// every other track's: its own name when no other track has it, else NAME#K
// for the K-th track of that name (K from 1, in the order the tracks entered
// the world). Where NAME#K is the whole name of some track, the '#' doubles
// until it is no track's name and picks no other: NAME##K. A picking name
// always picks its track; a name several tracks share is refused as
// ambiguous; NAME#K also picks the K-th of a NAME that is no picking name
// (A#1 the only A).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// The picking names of the world's tracks, in the order of World::Tracks().
std::vector<std::string> PickingNames(const World& world);

}  // namespace host
