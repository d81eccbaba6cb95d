// Turns a closed track into a group of triangles, each present twice with
// opposite windings.
#pragma once

#include <cstdint>
#include <vector>

#include "contract/host_services.hpp"
#include "list/BiLinkList.hpp"

namespace zan {

struct TrackPoint {
    Vector3 Coord{};
};

// This apartment's point table: entries 1..n hold the track's points 0..n-1.
std::vector<TrackPoint>& TrackPoints();

EntityHandle ConvertTrackToPolygons(const EntityHandle& track);
std::int32_t GetDominantAxis(const Vector3& v);
void TriangulatePolygon(BiLinkList& list, EntityHandle group, std::int32_t axis);
std::int32_t FindMinCoordPoint(BiLinkList& list, std::int32_t u);
std::int32_t FindPointInsideTriangle(std::int32_t a, std::int32_t b, std::int32_t c, BiLinkList& list);
// Where the outline in the point table touches itself, per point number:
// its site in space (the first point number with its coordinates) and whether
// the outline touches itself there. Worked out once per conversion.
struct Touching {
    std::vector<std::int32_t> sites;
    std::vector<std::uint8_t> points;
};
Touching WhereTheOutlineTouches();
// What the checks on the outline seen along `axis` make of the tip test's w
// (a point number or -1) at tip a between b and c: the point the outline
// splits at, or -1 for an ear. Moves the list's current position.
std::int32_t SplitPointOfTip(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t w, BiLinkList& list,
                             std::int32_t axis, const Touching& touching);
void AddTriangle(std::int32_t a, std::int32_t b, std::int32_t c, EntityHandle group);
void SetVerticesFromPolygon(EntityHandle polygon);

}  // namespace zan
