// The working state of one triangulation, local to one call: the outline's
// places and nodes, where it touches itself, one index of its points seen
// along the axis so that each step looks only at what lies near its tip, and
// each part's running area. Every decision is the one the plain walk over
// the whole part in list order makes (tests/support/reference_triangulation.cpp,
// all checks). The steps live in outline_triangulation.cpp, the tip test in
// tip_test.cpp, the checks of a cut in split_points.cpp and the queries of
// what lies near in nearby.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "conversion/corner_groups.hpp"
#include "conversion/mdlMeshpatch.hpp"
#include "conversion/outline_nodes.hpp"
#include "conversion/point_index.hpp"
#include "conversion/self_touching.hpp"
#include "conversion/tip_filter.hpp"

namespace zan {

// Where at most this many places lie across a query's extent along the
// search axis (a tip test's region, an ear, a diagonal from the tip), they
// are looked at one by one; beyond, through the index.
inline constexpr std::size_t kSlabScan = 256;

class Triangulation {
public:
    Triangulation(HostServices& host, std::span<const Vector3> points, std::span<const std::int32_t> numbers,
                  EntityHandle group, FacingAxis facing);

    void Run();

private:
    using Nodes = std::vector<std::int32_t>;

    const Vector3& Space(std::int32_t node) const { return places_.Space(nodes_.Place(node)); }
    const PlanePoint& Plane(std::int32_t node) const { return places_.plane[nodes_.Place(node)]; }
    std::int32_t Number(std::int32_t node) const { return places_.numbers[nodes_.Place(node)]; }
    std::int32_t& Next(std::int32_t node) { return nodes_.Next(node); }
    std::int32_t& Prev(std::int32_t node) { return nodes_.Prev(node); }
    // The part's turning sense, -1 or +1.
    int Sense(Part& part);
    // The part's running area from its ring, with its exact sum where asked.
    void SumArea(Part& part, bool exact);

    // ---- What lies near (nearby.cpp).
    bool IsIndexedEdge(std::int32_t from) const;
    void BoxEdges();
    void MakeEdgeBoxes();
    void GrowEdgeBoxes(std::int32_t from, std::int32_t to);
    void Link(std::int32_t from, std::int32_t to);
    void LeaveOutOfIndexIfGone(std::int32_t node);
    // Each query fills a buffer of its own, kept for the next.
    void NodesNear(const Part& part, const PlaneRegion& region, Nodes& near);
    Nodes& EdgesNear(const Part& part, const PlaneBox& box);
    void AppendLongEdges(const Part& part, Nodes& edges);
    // The start nodes of the part's edges with an end off the points of the
    // tip triangle's corners that may properly cross one of its sides, each
    // at least once, and maybe others.
    Nodes& EdgesNearOffCorners(const Part& part, std::int32_t a);
    void FindCrowdedSites();
    bool NodesAcross(const Part& part, const PlaneBox& box, Nodes& across);
    Nodes& EdgesFromTip(const Part& part, const PlaneBox& box);
    // Adds the start nodes of the edges from and to each of `nodes`.
    void AppendEdgesAt(const Nodes& nodes, Nodes& edges);
    const Nodes& NodesAtSite(std::size_t place, const Part& part);
    // The first place of the site of `place` that a part still holds, or kNone.
    std::int32_t FirstPlaceLeft(std::size_t place);
    PlaneRegion TriangleRegion(std::int32_t a, std::int32_t from);
    PlaneRegion WedgeRegion(const std::array<PlanePoint, 3>& corners, std::size_t k) const;
    static void AddInnerSides(PlaneRegion& region, const std::array<PlanePoint, 3>& corners,
                              std::initializer_list<std::size_t> which);
    const Nodes& NodesInTriangle(const Part& part, std::int32_t a, std::int32_t from);
    // The part's nodes in the closed tip triangle, its corners left out;
    // farther from its side b-c than node `from` when given.
    Nodes& NodesInEar(const Part& part, std::int32_t a, std::int32_t from = kNone);
    // The part's nodes in the closed tip triangle off its corners' points.
    Nodes& NodesInEarOffCorners(const Part& part, std::int32_t a);
    // Of the part's nodes in the closed tip triangle, its corners left out,
    // the deepest by DeepestPointInTip's rule, or kNone: on coordinates
    // trusted for area only.
    std::int32_t DeepestInEar(const Part& part, std::int32_t a);

    // ---- The tip test (tip_test.cpp).
    std::int32_t NearestInside(const Part& part, const TipFilter& filter, std::int32_t a);
    PlaneRegion TipTestRegion(const TipFilter& filter, std::int32_t a) const;
    bool UsesBound(const TipFilter& filter) const;
    void AddBoundSides(PlaneRegion& region, const TipFilter& filter, std::int32_t a) const;
    bool HostSeesInside(std::int32_t d, const Vector3& A, const Vector3& B, const Vector3& C);
    double HostDistance(std::int32_t d, const Vector3& A);
    // What the host answered in this tip test about a point of a site, for
    // the coordinates of `place`, bit for bit: its answer stands for the same
    // question about another point there.
    struct Answers {
        std::int32_t site;
        std::int32_t place;
        bool hasInside = false;
        bool inside = false;
        bool hasDistance = false;
        double distance = 0.0;
    };
    // The answers that stand for d's, made when its site has none yet; none
    // where they cannot be reused or are for other coordinates.
    Answers* Remember(std::int32_t d);
    // An inside point with the bounds on the host's distance to it from the
    // tip, or that distance itself when the host was asked.
    struct Candidate {
        std::int32_t node;
        double low;
        double high;
        bool asked;
        bool shared = false;  // stands for other nodes with the same point
    };
    struct SiteJudgement {
        std::int32_t site;
        bool judged = false;
        std::int32_t candidate = kNone;  // its index in inside_, or kNone when outside
    };
    SiteJudgement* JudgedOnce(std::int32_t d);
    void JoinCandidate(Candidate& candidate, std::int32_t d, const Part& part) const;
    Candidate OwnDistance(std::int32_t d, const Vector3& A, const Vector3& P);
    std::int32_t NearestByHost(const Part& part, const Vector3& A);

    // ---- The checks of a cut (split_points.cpp).
    std::int32_t CheckedSplitPoint(Part& part, std::int32_t a, std::int32_t w);
    std::int32_t SplitPointAtPinch(Part& part, std::int32_t a);
    // Of the group's nodes but `skip`, the first in the part's list order;
    // `first` where it comes before them all.
    std::int32_t FirstOfGroup(const Part& part, std::int32_t group, std::int32_t skip, std::int32_t first) const;
    std::int32_t SplitPointAlongEdge(Part& part, std::int32_t a);
    std::int32_t SplitPointInside(Part& part, std::int32_t a, std::int32_t w);
    // noneInside: the tip test found no point inside.
    std::int32_t SplitPointUnderEar(Part& part, std::int32_t a, bool noneInside);
    bool NothingEntersEmptyEar(Part& part, std::int32_t a);
    // Whether the closed ear lies within a nearest search's reach, so that
    // the tip test finds any point of it off its corners inside.
    bool EarWithinSearch(std::int32_t a) { return outlineWithinSearch_ == kYes || EarWithinSearchSlow(a); }
    bool EarWithinSearchSlow(std::int32_t a);
    std::int32_t SimpleSplitPoint(Part& part, std::int32_t a, std::int32_t w, bool& keepsSimple);
    bool IsDiagonalInside(Part& part, std::int32_t a, std::int32_t w);
    enum class Meeting { None, Node, Crossing };
    Meeting DiagonalMeets(std::int32_t a, std::int32_t w, const Nodes& starts);
    bool IsDiagonalInsideAtPinches(Part& part, std::int32_t a, std::int32_t w);
    bool IsSoundAtTouchingEnd(Part& part, std::int32_t a, std::int32_t w);
    std::int32_t DeepestPointInTip(const Part& part, std::int32_t a);
    std::int32_t DeepestPointInTip(const Part& part, std::int32_t a, Nodes& inEar);
    bool OutlineEntersEar(Part& part, std::int32_t a);

    // ---- The cuts (outline_triangulation.cpp).
    void CutEar(Part& part, std::int32_t a);
    struct SplitOff {
        Part part;
        bool isFirstPart;  // the part that starts at w
    };
    SplitOff Split(Part& part, std::int32_t a, std::int32_t w);
    void AddLastTriangle(Part& part);
    void SetInIndex(const Part& part, bool found, std::size_t kept, std::size_t alsoKept);
    // Puts a node at a shared site in the group of its corner, out of all
    // once cut away; only on an outline with shared sites.
    void Regroup(std::int32_t node);

    HostServices& host_;
    EntityHandle group_;
    std::int32_t axis_;

    OutlinePlaces places_;
    PointIndex index_;
    PlaceOrder order_;
    OutlineNodes nodes_;
    SelfTouching touching_;
    std::vector<std::int32_t> unindexed_;  // the places out of the index
    bool flat_ = false;                    // every point shares the coordinate along the axis
    bool areaTrusted_ = true;              // the running area decides the turning sense
    // Distances along the axis bound those in space: the tip test may stop
    // searching where no nearer point can be inside.
    bool spaceTrusted_ = true;
    // Flat, trusted, and neither touching nor crossing itself: the whole
    // outline is a simple part.
    bool outlineSimple_ = false;
    PlanePoint areaOrigin_{};
    // Whether the index's edge boxes hold the edges there are, made when an
    // edge query first needs them; edges linked since they were made, and
    // the starts of those not boxed yet.
    bool edgeBoxesMade_ = false;
    std::int64_t staleLinks_ = 0;
    std::vector<std::int32_t> unboxedLinks_;
    // Edges with an end out of the index, found by every edge query, and
    // per node whether it starts one of them (sized when first needed).
    std::vector<std::int32_t> longEdges_;
    std::vector<std::uint8_t> inLongEdges_;

    std::vector<std::int32_t> found_;
    std::vector<Candidate> inside_;
    std::vector<Answers> answers_;  // this tip test's
    // Per site (by its first place), on an outline with shared sites: whether
    // its points are alike bit for bit, and its slot in this tip test's judged_.
    std::vector<std::uint8_t> alikeSite_;
    std::vector<std::uint32_t> siteSlot_;
    std::vector<SiteJudgement> judged_;
    // Per site (by its first place), on an outline with shared sites: its
    // first place that a part still holds.
    std::vector<std::int32_t> firstLeft_;
    // Per site (by its first place), made with the first edge boxes: whether
    // it holds at least kCrowdedSite places, and a hub once it has had an
    // edge to a site that does not, which only its own box holds.
    static constexpr std::int32_t kCrowdedSite = 16;
    static constexpr std::uint8_t kCrowded = 1;
    static constexpr std::uint8_t kHub = 2;
    std::vector<std::uint8_t> crowdedSite_;
    PlaneBox outlineBox_{};
    // Whether the whole outline lies within a nearest search's reach, once asked.
    enum : std::uint8_t { kUnknown, kYes, kNo } outlineWithinSearch_ = kUnknown;
    // On an outline with shared sites, the nodes there by part, site and corner.
    CornerGroups corners_;
    Nodes atSite_;
    // The nodes the tip test looked at, and whether they are all its region holds.
    Nodes near_;
    bool nearIsWhole_ = false;
    // The tip tests' first looks for points but the corners that found some
    // in a row, and how many tip tests are still to go without one.
    static constexpr std::int32_t kLooksLeftOut = 64;
    std::int32_t lookMisses_ = 0;
    std::int32_t looksToLeaveOut_ = 0;
    Nodes inTriangle_;
    Nodes across_;
    Nodes inEar_;
    Nodes edgesAtEar_;
    Nodes edgesNear_;
    Nodes all_;  // every node of the part, for a tip test that looks at all
    std::int32_t nextPartId_ = 1;
};

}  // namespace zan
