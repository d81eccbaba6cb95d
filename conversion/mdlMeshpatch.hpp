// Turns a closed track into a group of triangles, each present twice with
// opposite windings.
//
// The words for a vertex, the same throughout conversion/:
//   point number  what the outline's list holds: number k names points[k - 1],
//                 the track's point k - 1.
//   place         a position in the outline handed in, 0 to n - 1; each holds
//                 one point number, no two the same.
//   node          one appearance of a place in a part's ring, linked to the
//                 nodes before and after it. Node p starts at place p; a split
//                 adds a new node at the place of each end of its diagonal.
//   part          a closed ring of nodes still to be cut; a split makes two.
//   site          the places whose points have the same coordinates in
//                 space, bit for bit (-0 as +0); a place alone has its own.
//   tip           the node a step cuts at: of the part's nodes with the
//                 least coordinate along the search axis (x, or y for an
//                 outline seen along x), the first in the part's list order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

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
// false where it did not look or found it unclean. `meetsNowhere`: whether it
// also found, with exact signs, that no two of its edges meet but neighbours
// at their shared point (no shared place, no point on another edge).
struct FacingAxis {
    std::int32_t axis = 2;
    bool clean = false;
    bool meetsNowhere = false;
};

// Cuts the outline `numbers` (point numbers, all distinct) into triangles
// seen along the facing axis, each handed to AddTriangle; `facing` as chosen
// for that outline, its points in that order.
void TriangulatePointNumbers(HostServices& host, std::span<const Vector3> points, std::span<const std::int32_t> numbers,
                             EntityHandle group, FacingAxis facing);
// The point numbers of the outline's list, in order, taken out of it.
std::vector<std::int32_t> TakePointNumbers(BiLinkList& list);
// TriangulatePointNumbers on the numbers taken out of `list`.
void TriangulatePolygon(HostServices& host, std::span<const Vector3> points, BiLinkList& list, EntityHandle group,
                        FacingAxis facing);

// The triangle of points a, b, c (numbers as above) as two polygons of the group.
void AddTriangle(HostServices& host, std::span<const Vector3> points, std::int32_t a, std::int32_t b, std::int32_t c,
                 EntityHandle group);
void SetVerticesFromPolygon(HostServices& host, EntityHandle polygon);

}  // namespace zan
