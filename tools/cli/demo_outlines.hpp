// The example outlines of `meshpatch demo`: small shapes that show an ear,
// the splits of the triangulation, a concave star and a loop out of any plane.
#pragma once

#include <string>
#include <vector>

#include "contract/host_services.hpp"

namespace meshpatch {

struct DemoOutline {
    std::string Name;
    std::vector<zan::Vector3> Points;
};

std::vector<DemoOutline> DemoOutlines();

}  // namespace meshpatch
