// Turns a closed track into a group of triangles, each present twice with
// opposite windings.
#pragma once

#include <cstdint>
#include <span>

#include "contract/host_services.hpp"
#include "list/BiLinkList.hpp"

namespace zan {

// Reads the track's points, picks the axis the outline faces and fills the
// outline with triangles in a new group, all through `host`; the outline's
// list shows its messages through `showMessage`.
EntityHandle ConvertTrackToPolygons(HostServices& host, EntityHandle track, BiLinkList::ShowMessage showMessage);
std::int32_t GetDominantAxis(const Vector3& v);

// The axis the outline is seen along, and whether the choice found the
// outline seen along it a clean ring (with area, its edges crossing nowhere);
// false where it did not look or found it unclean.
struct FacingAxis {
    std::int32_t axis = 2;
    bool clean = false;
};

// Cuts the outline `list` (point numbers; point k is points[k - 1], the
// numbers distinct) into triangles seen along the facing axis, each handed to
// AddTriangle. Takes the items out of the list.
void TriangulatePolygon(HostServices& host, std::span<const Vector3> points, BiLinkList& list, EntityHandle group,
                        FacingAxis facing);

// The triangle of points a, b, c (numbers as above) as two polygons of the group.
void AddTriangle(HostServices& host, std::span<const Vector3> points, std::int32_t a, std::int32_t b, std::int32_t c,
                 EntityHandle group);
void SetVerticesFromPolygon(HostServices& host, EntityHandle polygon);

}  // namespace zan
