// A picture of a conversion for a person to look at: the outline and its
// triangles, seen along the axis the conversion worked against.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "contract/host_services.hpp"

namespace meshpatch {

struct Picture {
    std::string Title;
    std::vector<zan::Vector3> Outline;  // the track's points in order; the last joins the first
    std::vector<std::array<zan::Vector3, 3>> Triangles;
};

// The axis the conversion drops, chosen as the conversion chooses it, with the
// reference host's arithmetic.
std::int32_t FacingAxis(const std::vector<zan::Vector3>& outline);

// A standalone SVG document, valid XML whatever the title holds: the title
// above, wide enough for it; translucent triangles with thin edges, the
// outline drawn thicker, the points numbered from 1 when there are few (one
// label for points drawn at one place), the plane's second axis pointing up.
std::string SvgPicture(const Picture& picture);

}  // namespace meshpatch
