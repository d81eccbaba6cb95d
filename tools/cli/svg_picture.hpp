// A picture of a conversion for a person to look at: the outline and its
// triangles, seen along the axis the conversion worked against.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contract/host_services.hpp"
#include "conversion/facing_axis.hpp"

namespace meshpatch {

struct Picture {
    std::string Title;
    std::vector<zan::Vector3> Outline;  // the track's points in order; the last joins the first
    std::vector<std::array<zan::Vector3, 3>> Triangles;
    std::optional<std::int32_t> Axis;           // the conversion's; FacingAxis's when not given
    std::optional<zan::EdgeCrossing> Crossing;  // marked where the edges cross
};

// The axis the conversion drops, chosen as the conversion chooses it, with the
// reference host's arithmetic, and whether the outline seen along it is a
// clean ring (then no edges cross).
zan::FacingAxis FacingAxis(const std::vector<zan::Vector3>& outline);

// A standalone SVG document, valid XML whatever the title holds: the title
// above, wide enough for it, and below it the view, with "tilted" for a flat
// outline out of the view's plane and "not flat" for a bent one;
// translucent triangles with thin edges, the outline drawn thicker, the
// points numbered from 1 when there are few (one label for points drawn at
// one place), the plane's second axis pointing up, and a crossing marked with
// its two edges. The strokes keep their width however far the picture is
// zoomed, a width chosen from the outline's narrowest parts, so that zooming
// in shows them apart.
std::string SvgPicture(const Picture& picture);

}  // namespace meshpatch
