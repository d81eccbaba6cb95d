// The triangulation's working state, local to one call: the outline read once
// into arrays of nodes linked both ways, each part of it with its tips kept
// in order and its area kept running, and one index of the points seen along
// the axis, so that each step looks at the points and edges near its tip.
// Every decision is the one a walk over the whole part in list order makes.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "conversion/mdlMeshpatch.hpp"
#include "conversion/point_index.hpp"
#include "conversion/split_check.hpp"
#include "conversion/tip_filter.hpp"
#include "errors/error_record.hpp"

namespace zan {

namespace {

constexpr double kSearchStart = 1e31;
constexpr double kInsideAngleSum = 359.0;
constexpr std::int32_t kNone = -1;
// Points with a coordinate beyond this, or not finite, stay out of the index
// and are looked at by every query: the squares of their distances overflow.
constexpr double kIndexedCoordinate = 1e150;
// The running area is trusted only for coordinates between these (or zero),
// where the exact area sign is the sign of the true area.
constexpr double kLeastTrustedCoordinate = 1e-100;
constexpr double kMostTrustedCoordinate = 1e100;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Covers any underflow of one product of the running area.
constexpr double kUnderflowError = 1e-290;
// Below this a product's rounding error underflows too: exact sums of such
// products are not exact.
constexpr double kProductUnderflow = 1e-290;
// Our distance is trusted for squares between these, where it lies within
// a few units in the last place of the true one, as the host's does; ours
// and the host's then lie within kDistanceTolerance of each other.
constexpr double kSmallestDistanceSquare = 1e-280;
constexpr double kLargestDistanceSquare = 1e300;
constexpr double kDistanceTolerance = 1e-12;
// Edges shorter than this, seen along the axis, give no side to a query:
// their normals would lose digits.
constexpr double kSmallestEdge = 1e-140;
// A tip test looks at the places across its region one by one while there
// are at most this many; beyond, it searches them nearest first.
constexpr std::size_t kSlabScan = 256;
// The same for the places that may lie on an edge, which are tested exactly.
constexpr std::size_t kSlabPlaces = 32;
// Relative widening of the tip test's query box, far beyond the rounding of
// the filter's distances and of the box itself.
constexpr double kBoxSlack = 1e-7;

// An overflow or an invalid operation in a sum raises the floating-point
// error; NaN handed in (a zero-length vector's angle) passes through.
double CheckedSum(double x, double y) {
    const double sum = x + y;
    const bool invalid = std::isnan(sum) && !std::isnan(x) && !std::isnan(y);
    const bool overflow = std::isinf(sum) && std::isfinite(x) && std::isfinite(y);
    if (invalid || overflow) RaiseRuntimeError(rt::Overflow);
    return sum;
}

bool IsIndexable(const Vector3& p) {
    return std::all_of(p.begin(), p.end(), [](double x) { return std::fabs(x) <= kIndexedCoordinate; });
}

bool IsTrustedCoordinate(double x) {
    const double m = std::fabs(x);
    return x == 0.0 || (m >= kLeastTrustedCoordinate && m <= kMostTrustedCoordinate);
}

bool IsTrustedForArea(const PlanePoint& p) { return IsTrustedCoordinate(p.x) && IsTrustedCoordinate(p.y); }

PlaneBox Intersection(const PlaneBox& p, const PlaneBox& q) {
    return {std::max(p.minX, q.minX), std::max(p.minY, q.minY), std::min(p.maxX, q.maxX), std::min(p.maxY, q.maxY)};
}

double Length(const PlanePoint& p, const PlanePoint& q) { return std::hypot(q.x - p.x, q.y - p.y); }

struct Part {
    std::int32_t id;
    std::int32_t entry;   // any node of it
    std::int32_t origin;  // the place its list order starts from
    std::int32_t count;
    // The keys of the nodes that were its tips when it was made, in order,
    // and the first that may still be one: nodes cut or moved to another
    // part are passed over where met.
    std::vector<std::uint64_t> tips = {};
    std::size_t firstTip = 0;
    double area = 0.0;
    double areaError = 0.0;
};

class Triangulation {
public:
    Triangulation(HostServices& host, std::span<const Vector3> points, const std::vector<std::int32_t>& numbers,
                  EntityHandle group, std::int32_t axis, bool clean);

    void Run();

private:
    // ---- Places (positions in the outline handed in) and nodes.
    const Vector3& Space(std::int32_t node) const {
        return points_[static_cast<std::size_t>(numbers_[Place(node)] - 1)];
    }
    const PlanePoint& Plane(std::int32_t node) const { return plane_[Place(node)]; }
    std::size_t Place(std::int32_t node) const {
        return static_cast<std::size_t>(placeOf_[static_cast<std::size_t>(node)]);
    }
    std::int32_t Number(std::int32_t node) const { return numbers_[Place(node)]; }
    std::int32_t& Next(std::int32_t node) { return next_[static_cast<std::size_t>(node)]; }
    std::int32_t& Prev(std::int32_t node) { return prev_[static_cast<std::size_t>(node)]; }
    std::int32_t& PartOf(std::int32_t node) { return partOf_[static_cast<std::size_t>(node)]; }
    // The position of a node in its part's list order.
    std::int64_t Position(std::int32_t node, const Part& part) const {
        const std::int64_t shift = static_cast<std::int64_t>(Place(node)) - part.origin;
        return shift < 0 ? shift + static_cast<std::int64_t>(numbers_.size()) : shift;
    }
    std::int32_t NodeIn(std::int32_t place, std::int32_t part) const;
    std::int32_t CopyOf(std::int32_t node, std::int32_t part);
    void SortByPosition(std::vector<std::int32_t>& nodes, const Part& part) const;
    std::vector<std::int32_t> AllNodes(const Part& part);
    std::int32_t FirstNode(const Part& part);

    // ---- Tips and areas.
    std::uint64_t TipKey(std::int32_t node) const {
        return static_cast<std::uint64_t>(rank_[Place(node)]) << 32 | static_cast<std::uint32_t>(node);
    }
    bool CanBeTip(std::int32_t node) const { return rank_[Place(node)] >= 0; }
    bool IsTipOf(std::uint64_t key, const Part& part) const {
        return partOf_[static_cast<std::size_t>(key & 0xffffffffu)] == part.id;
    }
    std::int32_t Tip(Part& part) const;
    void AddTerm(Part& part, std::int32_t from, std::int32_t to, double sign) const;
    void SumArea(Part& part);
    int Sense(const Part& part);

    // ---- What lies near.
    bool IsIndexedEdge(std::int32_t from) const;
    void MakeEdgeBoxes();
    void Link(std::int32_t from, std::int32_t to);
    void LeaveOutOfIndexIfGone(std::int32_t node);
    std::vector<std::int32_t> NodesNear(const Part& part, const PlaneBox& box) {
        return NodesNear(part, PlaneRegion{box});
    }
    std::vector<std::int32_t> NodesNear(const Part& part, const PlaneRegion& region);
    std::vector<std::int32_t> EdgesNear(const Part& part, const PlaneBox& box);
    std::vector<std::int32_t> CopiesOf(std::int32_t node, const Part& part);

    // ---- Where the outline touches itself.
    void FindCoincidentPlaces();
    void FindPointsOnOtherEdges();
    std::vector<std::int32_t> PlacesOnSegment(std::int32_t from, std::int32_t to);

    // ---- One step.
    using Nodes = std::vector<std::int32_t>;
    const Nodes& NodesInTriangle(const Part& part, std::int32_t a);
    std::int32_t NearestInside(const Part& part, const TipFilter& filter, std::int32_t a);
    std::pair<std::size_t, std::size_t> Slab(const PlaneBox& box) const;
    bool HostSeesInside(std::int32_t d, const Vector3& A, const Vector3& B, const Vector3& C);
    double HostDistance(std::int32_t d, const Vector3& A);
    // What the host answered in this tip test about a point of this site, if
    // that point had the same coordinates, bit for bit: its answer stands
    // for the same question about another point there.
    struct Answers {
        std::int32_t place;
        bool hasInside = false;
        bool inside = false;
        bool hasDistance = false;
        double distance = 0.0;
    };
    Answers* AnswersFor(std::int32_t d);
    Answers* Remember(std::int32_t d);
    void ForgetAnswers();
    // An inside point with the bounds on the host's distance to it from the
    // tip, or that distance itself when the host was asked.
    struct Candidate {
        std::int32_t node;
        double low;
        double high;
        bool asked;
    };
    Candidate OwnDistance(std::int32_t d, const Vector3& A, const Vector3& P);
    std::int32_t NearestByHost(const Part& part, const Vector3& A);
    PlaneRegion TipTestRegion(const TipFilter& filter, std::int32_t a) const;
    std::int32_t CheckedSplitPoint(Part& part, std::int32_t a, std::int32_t w);
    std::int32_t SplitPointAtPinch(Part& part, std::int32_t a);
    std::int32_t SplitPointAlongEdge(Part& part, std::int32_t a);
    std::int32_t SplitPointInside(Part& part, std::int32_t a, std::int32_t w);
    std::int32_t SplitPointUnderEar(Part& part, std::int32_t a);
    bool IsDiagonalInside(Part& part, std::int32_t a, std::int32_t w);
    bool IsDiagonalInsideAtPinches(Part& part, std::int32_t a, std::int32_t w);
    bool IsSoundAtTouchingEnd(Part& part, std::int32_t a, std::int32_t w);
    std::int32_t DeepestPointInTip(const Part& part, std::int32_t a);
    bool OutlineEntersEar(Part& part, std::int32_t a);
    void CutEar(Part& part, std::int32_t a);
    struct SplitOff {
        Part part;
        bool isFirstPart;  // the part that starts at w
    };
    SplitOff Split(Part& part, std::int32_t a, std::int32_t w);
    void AddLastTriangle(Part& part);

    HostServices& host_;
    std::span<const Vector3> points_;
    const std::vector<std::int32_t>& numbers_;
    EntityHandle group_;
    std::int32_t axis_;
    std::int32_t u_;

    std::vector<PlanePoint> plane_;
    std::vector<std::uint8_t> indexed_;
    std::vector<std::int32_t> unindexed_;
    bool flat_ = false;        // every point shares the coordinate along the axis
    bool areaTrusted_ = true;  // the running area decides the turning sense
    // Distances along the axis bound those in space: the tip test may stop
    // searching where no nearer point can be inside.
    bool spaceTrusted_ = true;
    // The outline is flat, its coordinates trusted, and it neither touches
    // nor crosses itself; no tip test has found a point inside yet.
    bool simpleSoFar_ = false;
    PlanePoint reference_{};  // the running area's origin
    // Whether the index's edge boxes hold the edges there are, made when an
    // edge query first needs them; edges linked since they were made.
    bool edgeBoxesMade_ = false;
    std::int64_t staleLinks_ = 0;

    std::vector<std::int32_t> rank_;        // per place, among the places fit for a tip, or -1
    std::vector<std::int32_t> byRank_;      // places fit for a tip, by coordinate then place
    std::vector<std::int32_t> sites_;       // per place, the first place with its coordinates
    std::vector<std::int32_t> nextInSite_;  // the next place with the same coordinates, or -1
    std::vector<std::uint8_t> touching_;

    std::vector<std::int32_t> placeOf_, prev_, next_, partOf_, nextCopy_;
    std::vector<std::int32_t> longEdges_;
    std::vector<std::uint8_t> inLongEdges_;
    std::vector<std::int32_t> found_;
    std::vector<Candidate> inside_;
    std::vector<Answers> answers_;         // this tip test's
    std::vector<std::int32_t> answersAt_;  // per site, its entry in answers_, or -1
    // The nodes the tip test looked at, and whether they are all its region holds.
    Nodes near_;
    bool nearIsWhole_ = false;
    Nodes inTriangle_;
    std::int32_t nextPartId_ = 1;

    PointIndex index_;
};

std::vector<PlanePoint> PlanePoints(std::span<const Vector3> points, const std::vector<std::int32_t>& numbers,
                                    std::int32_t axis) {
    std::vector<PlanePoint> plane;
    plane.reserve(numbers.size());
    for (const std::int32_t d : numbers) plane.push_back(DropAxis(points[static_cast<std::size_t>(d - 1)], axis));
    return plane;
}

std::vector<std::uint8_t> IndexedPlaces(std::span<const Vector3> points, const std::vector<std::int32_t>& numbers) {
    std::vector<std::uint8_t> indexed;
    indexed.reserve(numbers.size());
    for (const std::int32_t d : numbers) indexed.push_back(IsIndexable(points[static_cast<std::size_t>(d - 1)]));
    return indexed;
}

Triangulation::Triangulation(HostServices& host, std::span<const Vector3> points,
                             const std::vector<std::int32_t>& numbers, EntityHandle group, std::int32_t axis,
                             bool clean)
    : host_(host), points_(points), numbers_(numbers), group_(group), axis_(axis), u_(axis == 0 ? 1 : 0),
      plane_(PlanePoints(points, numbers, axis)), indexed_(IndexedPlaces(points, numbers)), index_(plane_, indexed_) {
    const std::size_t n = numbers.size();
    for (std::size_t p = 0; p < n; ++p)
        if (!indexed_[p]) unindexed_.push_back(static_cast<std::int32_t>(p));
    const auto space = [&](std::size_t p) -> const Vector3& {
        return points_[static_cast<std::size_t>(numbers_[p] - 1)];
    };
    const auto along = static_cast<std::size_t>(axis_);
    flat_ = std::all_of(numbers.begin(), numbers.end(), [&](std::int32_t d) {
        return points_[static_cast<std::size_t>(d - 1)][along] == space(0)[along];
    });
    areaTrusted_ = std::all_of(plane_.begin(), plane_.end(), IsTrustedForArea);
    spaceTrusted_ = std::all_of(numbers.begin(), numbers.end(), [&](std::int32_t d) {
        const Vector3& p = points_[static_cast<std::size_t>(d - 1)];
        return std::all_of(p.begin(), p.end(), IsTrustedCoordinate);
    });
    if (areaTrusted_) {
        const PlaneBox box = BoxAround(plane_);
        reference_ = {(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2};
    }

    placeOf_.resize(n);
    std::iota(placeOf_.begin(), placeOf_.end(), 0);
    next_.resize(n);
    prev_.resize(n);
    for (std::size_t p = 0; p < n; ++p) {
        next_[p] = static_cast<std::int32_t>((p + 1) % n);
        prev_[p] = static_cast<std::int32_t>((p + n - 1) % n);
    }
    partOf_.assign(n, 0);
    nextCopy_.assign(n, kNone);
    inLongEdges_.assign(n, 0);

    for (std::size_t p = 0; p < n; ++p) Link(static_cast<std::int32_t>(p), next_[p]);

    // Below the start bound coordinates are never NaN: the order is total, ties by place.
    const auto searchCoordinate = [&](std::int32_t p) {
        const PlanePoint& q = plane_[static_cast<std::size_t>(p)];
        return axis_ != 1 ? q.x : q.y;
    };
    for (std::size_t p = 0; p < n; ++p)
        if (searchCoordinate(static_cast<std::int32_t>(p)) < kSearchStart)
            byRank_.push_back(static_cast<std::int32_t>(p));
    std::sort(byRank_.begin(), byRank_.end(), [&](std::int32_t p, std::int32_t q) {
        const double x = searchCoordinate(p);
        const double y = searchCoordinate(q);
        return x < y || (!(y < x) && p < q);
    });
    rank_.assign(n, kNone);
    for (std::size_t r = 0; r < byRank_.size(); ++r)
        rank_[static_cast<std::size_t>(byRank_[r])] = static_cast<std::int32_t>(r);

    FindCoincidentPlaces();
    FindPointsOnOtherEdges();
    simpleSoFar_ = flat_ && areaTrusted_ && std::none_of(touching_.begin(), touching_.end(), std::identity{}) && clean;
}

// ---- Places and nodes.

std::int32_t Triangulation::NodeIn(std::int32_t place, std::int32_t part) const {
    for (std::int32_t node = place; node != kNone; node = nextCopy_[static_cast<std::size_t>(node)])
        if (partOf_[static_cast<std::size_t>(node)] == part) return node;
    return kNone;
}

// A new node for the place of `node`, in `part`, unlinked.
std::int32_t Triangulation::CopyOf(std::int32_t node, std::int32_t part) {
    const auto copy = static_cast<std::int32_t>(placeOf_.size());
    const std::size_t place = Place(node);
    // By a quarter at a time rather than doubling: each split adds two nodes,
    // and the arrays per node are most of the memory.
    if (placeOf_.size() == placeOf_.capacity()) {
        const std::size_t room = placeOf_.size() + placeOf_.size() / 4 + 2;
        for (auto* nodes : {&placeOf_, &prev_, &next_, &partOf_, &nextCopy_}) nodes->reserve(room);
        inLongEdges_.reserve(room);
    }
    placeOf_.push_back(static_cast<std::int32_t>(place));
    prev_.push_back(kNone);
    next_.push_back(kNone);
    partOf_.push_back(part);
    inLongEdges_.push_back(0);
    nextCopy_.push_back(nextCopy_[place]);
    nextCopy_[place] = copy;
    return copy;
}

void Triangulation::SortByPosition(std::vector<std::int32_t>& nodes, const Part& part) const {
    std::sort(nodes.begin(), nodes.end(),
              [&](std::int32_t p, std::int32_t q) { return Position(p, part) < Position(q, part); });
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
}

std::vector<std::int32_t> Triangulation::AllNodes(const Part& part) {
    std::vector<std::int32_t> nodes;
    nodes.reserve(static_cast<std::size_t>(part.count));
    std::int32_t node = part.entry;
    do {
        nodes.push_back(node);
        node = Next(node);
    } while (node != part.entry);
    return nodes;
}

std::int32_t Triangulation::FirstNode(const Part& part) {
    std::int32_t first = part.entry;
    for (std::int32_t node = Next(part.entry); node != part.entry; node = Next(node))
        if (Position(node, part) < Position(first, part)) first = node;
    return first;
}

// ---- Tips and areas.

// The first node in list order among those of the smallest coordinate: of
// the places with that coordinate, the first from the part's origin on.
std::int32_t Triangulation::Tip(Part& part) const {
    const auto live = [&](auto it) {
        while (it != part.tips.end() && !IsTipOf(*it, part)) ++it;
        return it;
    };
    const auto first = live(part.tips.begin() + static_cast<std::ptrdiff_t>(part.firstTip));
    part.firstTip = static_cast<std::size_t>(first - part.tips.begin());
    // Without a tip neither cut would shrink the outline.
    if (first == part.tips.end())
        RaiseRuntimeError(rt::InvalidCall, "Track point coordinates are not finite numbers below 1e31");
    const std::uint64_t least = *first;
    const auto coordinate = [&](std::size_t rank) {
        return points_[static_cast<std::size_t>(numbers_[static_cast<std::size_t>(byRank_[rank])] - 1)]
                      [static_cast<std::size_t>(u_)];
    };
    const double x = coordinate(static_cast<std::size_t>(least >> 32));
    const auto from = std::lower_bound(
        byRank_.begin(), byRank_.end(), part.origin, [&](std::int32_t place, std::int32_t origin) {
            const double y = points_[static_cast<std::size_t>(numbers_[static_cast<std::size_t>(place)] - 1)]
                                    [static_cast<std::size_t>(u_)];
            return y < x || (!(x < y) && place < origin);
        });
    const auto it = live(
        std::lower_bound(first, part.tips.end(), static_cast<std::uint64_t>(from - byRank_.begin()) << 32));
    const std::uint64_t key = it != part.tips.end() && !(x < coordinate(static_cast<std::size_t>(*it >> 32))) ? *it
                                                                                                              : least;
    return static_cast<std::int32_t>(key & 0xffffffffu);
}

// The shoelace term of the edge, with a bound on its error that covers the
// rounding of the coordinates' shift to the reference point.
void Triangulation::AddTerm(Part& part, std::int32_t from, std::int32_t to, double sign) const {
    const PlanePoint& p = Plane(from);
    const PlanePoint& q = Plane(to);
    const double left = (p.x - reference_.x) * (q.y - reference_.y);
    const double right = (q.x - reference_.x) * (p.y - reference_.y);
    part.area += sign * (left - right);
    part.areaError += 4 * kEpsilon * (std::fabs(left) + std::fabs(right)) + kEpsilon * std::fabs(part.area) +
                      kUnderflowError;
}

void Triangulation::SumArea(Part& part) {
    part.area = 0.0;
    part.areaError = 0.0;
    std::int32_t node = part.entry;
    do {
        AddTerm(part, node, Next(node), 1.0);
        node = Next(node);
    } while (node != part.entry);
}

// The sign of the running area where its error bound decides it, else the
// exact sign of the part's ring in list order.
int Triangulation::Sense(const Part& part) {
    if (areaTrusted_ && std::fabs(part.area) > part.areaError) return part.area < 0 ? -1 : 1;
    std::vector<PlanePoint> ring;
    ring.reserve(static_cast<std::size_t>(part.count));
    const std::int32_t first = FirstNode(part);
    std::int32_t node = first;
    do {
        ring.push_back(Plane(node));
        node = Next(node);
    } while (node != first);
    return TurningSense(ring);
}

// ---- What lies near.

// Edges between indexed points are found through the index; the others,
// few, are kept in a list of their own.
bool Triangulation::IsIndexedEdge(std::int32_t from) const {
    return indexed_[Place(from)] && indexed_[Place(next_[static_cast<std::size_t>(from)])];
}

void Triangulation::Link(std::int32_t from, std::int32_t to) {
    Next(from) = to;
    Prev(to) = from;
    if (IsIndexedEdge(from)) {
        if (!edgeBoxesMade_) return;
        index_.GrowEdgeBox(static_cast<std::int32_t>(Place(from)), EdgeBox(Plane(from), Plane(to)));
        // Edge boxes keep the edges cut away: once as many edges were linked
        // as the outline has points, they are made anew when next needed.
        if (++staleLinks_ >= static_cast<std::int64_t>(numbers_.size())) edgeBoxesMade_ = false;
    } else if (!inLongEdges_[static_cast<std::size_t>(from)]) {
        inLongEdges_[static_cast<std::size_t>(from)] = 1;
        longEdges_.push_back(from);
    }
}

// Once no part holds a node of its place, the place's point is found no more.
void Triangulation::LeaveOutOfIndexIfGone(std::int32_t node) {
    const std::size_t place = Place(node);
    if (!indexed_[place]) return;
    for (std::int32_t copy = static_cast<std::int32_t>(place); copy != kNone;
         copy = nextCopy_[static_cast<std::size_t>(copy)])
        if (partOf_[static_cast<std::size_t>(copy)] != kNone) return;
    index_.Remove(static_cast<std::int32_t>(place));
}

// The edge boxes from the edges there are.
void Triangulation::MakeEdgeBoxes() {
    edgeBoxesMade_ = true;
    staleLinks_ = 0;
    index_.ClearEdgeBoxes();
    for (std::size_t node = 0; node < placeOf_.size(); ++node) {
        const auto from = static_cast<std::int32_t>(node);
        if (partOf_[node] != kNone && IsIndexedEdge(from))
            index_.GrowEdgeBox(static_cast<std::int32_t>(Place(from)), EdgeBox(Plane(from), Plane(Next(from))));
    }
}

// The part's nodes that may lie in the region: all when its box is not finite.
std::vector<std::int32_t> Triangulation::NodesNear(const Part& part, const PlaneRegion& region) {
    if (!region.box.IsFinite()) return AllNodes(part);
    found_.clear();
    index_.Collect(region, found_);
    found_.insert(found_.end(), unindexed_.begin(), unindexed_.end());
    std::vector<std::int32_t> nodes;
    for (const std::int32_t place : found_)
        if (const std::int32_t node = NodeIn(place, part.id); node != kNone) nodes.push_back(node);
    return nodes;
}

// The start nodes of the part's edges that may meet the box.
std::vector<std::int32_t> Triangulation::EdgesNear(const Part& part, const PlaneBox& box) {
    if (!box.IsFinite()) return AllNodes(part);
    if (!edgeBoxesMade_) MakeEdgeBoxes();
    found_.clear();
    index_.CollectEdges(box, found_);
    std::vector<std::int32_t> edges;
    for (const std::int32_t place : found_)
        if (const std::int32_t node = NodeIn(place, part.id);
            node != kNone && IsIndexedEdge(node) && EdgeBox(Plane(node), Plane(Next(node))).Meets(box))
            edges.push_back(node);
    std::size_t kept = 0;
    for (const std::int32_t from : longEdges_) {
        if (partOf_[static_cast<std::size_t>(from)] == kNone || IsIndexedEdge(from)) {
            inLongEdges_[static_cast<std::size_t>(from)] = 0;
            continue;
        }
        longEdges_[kept++] = from;
        if (partOf_[static_cast<std::size_t>(from)] == part.id) edges.push_back(from);
    }
    longEdges_.resize(kept);
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

// The part's nodes at the same place in space as `node`, itself too, in list order.
std::vector<std::int32_t> Triangulation::CopiesOf(std::int32_t node, const Part& part) {
    std::vector<std::int32_t> copies;
    for (std::int32_t place = sites_[Place(node)]; place != kNone; place = nextInSite_[static_cast<std::size_t>(place)])
        if (const std::int32_t copy = NodeIn(place, part.id); copy != kNone) copies.push_back(copy);
    SortByPosition(copies, part);
    return copies;
}

// ---- Where the outline touches itself: another place has the same
// coordinates in space, or the point lies on an edge other than its own two.

// Places are grouped by their coordinates' bits in one open-addressed table
// (-0 as +0, which compare equal), each group chained in place order from the
// first, which names the site.
void Triangulation::FindCoincidentPlaces() {
    const std::size_t n = numbers_.size();
    sites_.resize(n);
    std::iota(sites_.begin(), sites_.end(), 0);
    nextInSite_.assign(n, kNone);
    answersAt_.assign(n, kNone);
    touching_.assign(n, 0);
    std::size_t size = 1;
    while (size < 2 * n) size *= 2;
    std::vector<std::int32_t> lastOfSite(size, kNone);
    for (std::size_t p = 0; p < n; ++p) {
        const Vector3& v = Space(static_cast<std::int32_t>(p));
        // NaN equals nothing: such points coincide with none.
        if (std::any_of(v.begin(), v.end(), [](double x) { return std::isnan(x); })) continue;
        std::uint64_t h = 0;
        for (const double x : v) h = (h ^ std::bit_cast<std::uint64_t>(x + 0.0)) * 0x9e3779b97f4a7c15u;
        for (std::size_t slot = (h >> 32) & (size - 1);; slot = (slot + 1) & (size - 1)) {
            std::int32_t& last = lastOfSite[slot];
            if (last == kNone) {
                last = static_cast<std::int32_t>(p);
                break;
            }
            if (Space(last) != v) continue;
            sites_[p] = sites_[static_cast<std::size_t>(last)];
            nextInSite_[static_cast<std::size_t>(last)] = static_cast<std::int32_t>(p);
            touching_[p] = touching_[static_cast<std::size_t>(last)] = 1;
            last = static_cast<std::int32_t>(p);
            break;
        }
    }
}

// Asked before any cut, while the nodes are the places and their edges the
// outline's: each edge asks for the points near it rather than each point
// for the edges whose boxes hold it, which on long thin spikes are many.
void Triangulation::FindPointsOnOtherEdges() {
    for (std::size_t e = 0; e < numbers_.size(); ++e) {
        const auto from = static_cast<std::int32_t>(e);
        const std::int32_t to = next_[e];
        for (const std::int32_t p : PlacesOnSegment(from, to)) {
            auto& touching = touching_[static_cast<std::size_t>(p)];
            if (!touching && p != from && p != to) touching = LiesOnSegmentInSpace(Space(p), Space(from), Space(to));
        }
    }
}

// Every place whose point may lie on the segment: seen along the axis such a
// point lies in the segment's closed box and has no side of its line. Where
// few places lie across the box, those are all. On the
// line our distance to it is a few units in the last place of the segment's
// length, far within the strip's half width. The sides are exact unless both
// products of the cross product underflow, below kProductUnderflow each: then
// a point off the line may have none, but lies within 2 kProductUnderflow /
// length of it, within the half width too. An edge with an end out of the index may
// pass through any point; a point out of the index lies on no indexed edge,
// as the segment's coordinates lie between those of its ends.
std::vector<std::int32_t> Triangulation::PlacesOnSegment(std::int32_t from, std::int32_t to) {
    std::vector<std::int32_t> places;
    if (!IsIndexedEdge(from)) {
        places.resize(numbers_.size());
        std::iota(places.begin(), places.end(), 0);
        return places;
    }
    const PlanePoint& p = Plane(from);
    const PlanePoint& q = Plane(to);
    if (const auto [first, last] = Slab(EdgeBox(p, q)); last - first <= kSlabPlaces) {
        places.assign(byRank_.begin() + static_cast<std::ptrdiff_t>(first),
                      byRank_.begin() + static_cast<std::ptrdiff_t>(last));
        return places;
    }
    PlaneRegion strip{EdgeBox(p, q)};
    if (const double length = Length(p, q); length > 0.0) {
        const PlanePoint normal{-(q.y - p.y) / length, (q.x - p.x) / length};
        const double halfWidth = kBoxSlack * length + 2 * kProductUnderflow / length;
        strip.sides[0] = {p, normal, halfWidth};
        strip.sides[1] = {p, {-normal.x, -normal.y}, halfWidth};
        strip.sideCount = 2;
    }
    index_.Collect(strip, places);
    return places;
}

// ---- The tip test.

// A region, seen along the axis, that holds every point the filter does not
// leave out without measuring it or by our own measure, so that the index
// looks only where such points may lie: on a long thin ear the box around it
// holds far more.
//
// Such a point lies within the filter's sphere, so seen along the axis within
// its reach of the sphere's centre: the disk and its box. On an outline flat
// along the axis, when the filter looks at the triangle in that plane, it
// also lies at most BoundMargin() outside the filter's bound: on the inner
// side of each of the bound's sides moved out by that, and in the bound's
// box. Each is widened by kBoxSlack of the reach (the box of its extent),
// ten million times the rounding of the filter's distances and of ours: both
// are taken from a corner or the centre, within the disk's box, a few units
// in the last place of the reach. So the region holds every such point, and
// a cell of the index that it cannot meet holds none.
PlaneRegion Triangulation::TipTestRegion(const TipFilter& filter, std::int32_t a) const {
    const PlanePoint centre = DropAxis(filter.Centre(), axis_);
    const double reach = std::sqrt(filter.ReachSquared()) * (1 + kBoxSlack);
    PlaneRegion region{{centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach}, centre, reach * reach};
    const std::span<const PlanePoint> bound = filter.Bound();
    if (!flat_ || filter.SharedAxis() != axis_ || bound.empty()) return region;
    const PlanePoint& origin = Plane(a);
    const PlaneBox offsets = BoxAround(bound);
    const PlaneBox box{origin.x + offsets.minX, origin.y + offsets.minY, origin.x + offsets.maxX,
                       origin.y + offsets.maxY};
    const double extent = std::max(
        {reach, std::fabs(box.minX), std::fabs(box.maxX), std::fabs(box.minY), std::fabs(box.maxY)});
    region.box = Intersection(region.box, box.Widened(kBoxSlack * extent + TipFilter::BoundMargin()));
    for (std::size_t k = 0; k < bound.size(); ++k) {
        const PlanePoint& u = bound[k];
        const PlanePoint& v = bound[(k + 1) % bound.size()];
        const double length = Length(u, v);
        const PlanePoint inward{-(v.y - u.y) / length, (v.x - u.x) / length};
        region.sides[k] = {origin, inward,
                           kBoxSlack * reach + TipFilter::BoundMargin() - (inward.x * u.x + inward.y * u.y)};
    }
    region.sideCount = bound.size();
    return region;
}

// The part's nodes that may lie in the closed triangle (b, a, c) seen along
// the axis: those the tip test looked at when it looked at all its region
// holds, which holds the ear seen along the axis too (the disk holds the
// corners, the bound their hull). Otherwise those within the triangle's box
// and, where its edges have length, on the inner side of each edge's line or
// a rounding beyond it (of the distance from a corner within the box, a few
// units in the last place of its extent).
const Triangulation::Nodes& Triangulation::NodesInTriangle(const Part& part, std::int32_t a) {
    if (nearIsWhole_) return near_;
    const std::array<PlanePoint, 3> corners{Plane(Prev(a)), Plane(a), Plane(Next(a))};
    PlaneRegion region{BoxAround(corners)};
    const int turn = Orient(corners[0], corners[1], corners[2]);
    const double extent = std::max(region.box.maxX - region.box.minX, region.box.maxY - region.box.minY);
    for (std::size_t k = 0; k < 3 && turn != 0 && extent > kSmallestEdge; ++k) {
        const PlanePoint& u = corners[k];
        const PlanePoint& v = corners[(k + 1) % 3];
        const double length = Length(u, v);
        if (!(length > kSmallestEdge)) {
            region.sideCount = 0;
            break;
        }
        const PlanePoint inward{-turn * (v.y - u.y) / length, turn * (v.x - u.x) / length};
        region.sides[region.sideCount++] = {u, inward, kBoxSlack * extent};
    }
    inTriangle_ = NodesNear(part, region);
    return inTriangle_;
}

Triangulation::Answers* Triangulation::AnswersFor(std::int32_t d) {
    const auto site = static_cast<std::size_t>(sites_[Place(d)]);
    const std::int32_t at = answersAt_[site];
    if (at == kNone) return nullptr;
    Answers& answers = answers_[static_cast<std::size_t>(at)];
    const Vector3& p = points_[static_cast<std::size_t>(numbers_[static_cast<std::size_t>(answers.place)] - 1)];
    return std::memcmp(p.data(), Space(d).data(), sizeof p) == 0 ? &answers : nullptr;
}

// The site's answers, made for d's coordinates when the site has none yet.
Triangulation::Answers* Triangulation::Remember(std::int32_t d) {
    const auto site = static_cast<std::size_t>(sites_[Place(d)]);
    if (answersAt_[site] == kNone) {
        answersAt_[site] = static_cast<std::int32_t>(answers_.size());
        answers_.push_back({static_cast<std::int32_t>(Place(d))});
    }
    return AnswersFor(d);
}

void Triangulation::ForgetAnswers() {
    for (const Answers& answers : answers_)
        answersAt_[static_cast<std::size_t>(sites_[static_cast<std::size_t>(answers.place)])] = kNone;
    answers_.clear();
}

// Whether the host sees point d inside the corners: its own three angles
// added as the tip test adds them.
bool Triangulation::HostSeesInside(std::int32_t d, const Vector3& A, const Vector3& B, const Vector3& C) {
    Answers* answers = Remember(d);
    if (answers && answers->hasInside) return answers->inside;
    const Vector3& P = Space(d);
    Vector3 toA{};
    Vector3 toB{};
    Vector3 toC{};
    host_.GetVectorBetweenPoints(P, A, toA);
    host_.GetVectorBetweenPoints(P, B, toB);
    host_.GetVectorBetweenPoints(P, C, toC);
    const double g1 = host_.GetAngleBetweenVectors(toA, toB);
    const double g2 = host_.GetAngleBetweenVectors(toB, toC);
    const double g3 = host_.GetAngleBetweenVectors(toC, toA);
    // Inside or on the border the corners are seen under 360 degrees.
    const bool inside = CheckedSum(CheckedSum(g2, g1), g3) > kInsideAngleSum;
    if (answers) {
        answers->hasInside = true;
        answers->inside = inside;
    }
    return inside;
}

double Triangulation::HostDistance(std::int32_t d, const Vector3& A) {
    Answers* answers = Remember(d);
    if (answers && answers->hasDistance) return answers->distance;
    const double distance = host_.GetDistanceBetweenPoints(A, Space(d));
    if (answers) {
        answers->distance = distance;
        answers->hasDistance = true;
    }
    return distance;
}

// The point inside the tip triangle nearest to the tip by the host's
// distance, the first in list order of equals, as a walk over the part that
// asks the host about every point finds it. Our own verdict and distance
// stand in for the host's wherever they decide its answer. The points are
// looked at nearest first seen along the axis, never farther in space, and
// only while one may still be as near as the nearest inside so far.
std::int32_t Triangulation::NearestInside(const Part& part, const TipFilter& filter, std::int32_t a) {
    const std::int32_t b = Prev(a);
    const std::int32_t c = Next(a);
    const Vector3 A = Space(a);
    const Vector3 B = Space(b);
    const Vector3 C = Space(c);
    inside_.clear();
    ForgetAnswers();
    double least = kSearchStart;
    near_.clear();
    const auto judge = [&](std::int32_t d) {
        if (d == kNone) return;
        near_.push_back(d);
        if (d == a || d == b || d == c) return;
        const Vector3& P = Space(d);
        const TipVerdict verdict = filter.Judge(P);
        if (verdict == TipVerdict::Outside || (verdict == TipVerdict::Undecided && !HostSeesInside(d, A, B, C))) return;
        inside_.push_back(OwnDistance(d, A, P));
        least = std::min(least, inside_.back().high);
    };
    nearIsWhole_ = true;
    if (filter.ReachSquared() == 0.0 || !spaceTrusted_) {
        for (const std::int32_t d : AllNodes(part)) judge(d);
    } else {
        for (const std::int32_t place : unindexed_) judge(NodeIn(place, part.id));
        // Squared distances seen along the axis, as computed, are at most
        // ours in space; beyond the limit no point's lower bound reaches the
        // least upper bound. Below kSmallestDistanceSquare rounding may not
        // be relative: all are looked at.
        const auto limit = [&] {
            const double reach = least * (1 + 4 * kDistanceTolerance);
            return std::max(reach * reach, kSmallestDistanceSquare);
        };
        const PlaneRegion region = TipTestRegion(filter, a);
        // The part holds no point before its tip along the search axis.
        PlaneBox across = region.box;
        double& from = axis_ != 1 ? across.minX : across.minY;
        from = std::max(from, axis_ != 1 ? Plane(a).x : Plane(a).y);
        const auto [first, last] = Slab(across);
        if (last - first <= kSlabScan) {
            // Few places lie across the region: all it holds are judged.
            for (auto rank = first; rank < last; ++rank) {
                const auto place = static_cast<std::size_t>(byRank_[rank]);
                if (indexed_[place] && region.Holds(plane_[place]))
                    judge(NodeIn(static_cast<std::int32_t>(place), part.id));
            }
        } else {
            nearIsWhole_ = index_.VisitNearest(region, Plane(a), limit,
                                               [&](std::int32_t place) { judge(NodeIn(place, part.id)); });
        }
    }
    return NearestByHost(part, A);
}

// The ranks of the places whose coordinate on the search axis lies within
// the box's extent along it: every place the box holds, while the box is
// finite and below the start bound (the places beyond it have no rank);
// otherwise none, as from a slab too wide to scan.
std::pair<std::size_t, std::size_t> Triangulation::Slab(const PlaneBox& box) const {
    const bool alongX = axis_ != 1;
    const double low = alongX ? box.minX : box.minY;
    const double high = alongX ? box.maxX : box.maxY;
    if (!box.IsFinite() || !(high < kSearchStart)) return {0, byRank_.size() + kSlabScan + 1};
    const auto coordinate = [&](std::int32_t place) {
        return points_[static_cast<std::size_t>(numbers_[static_cast<std::size_t>(place)] - 1)]
                      [static_cast<std::size_t>(u_)];
    };
    const auto first = std::partition_point(byRank_.begin(), byRank_.end(),
                                            [&](std::int32_t place) { return coordinate(place) < low; });
    const auto last = std::partition_point(first, byRank_.end(),
                                           [&](std::int32_t place) { return coordinate(place) <= high; });
    return {static_cast<std::size_t>(first - byRank_.begin()), static_cast<std::size_t>(last - byRank_.begin())};
}

// Our distance from the tip with the bounds that hold the host's, or the
// host's own where ours cannot be trusted.
Triangulation::Candidate Triangulation::OwnDistance(std::int32_t d, const Vector3& A, const Vector3& P) {
    const double square = (P[0] - A[0]) * (P[0] - A[0]) + (P[1] - A[1]) * (P[1] - A[1]) + (P[2] - A[2]) * (P[2] - A[2]);
    if (!(square >= kSmallestDistanceSquare && square <= kLargestDistanceSquare)) {
        const double dist = HostDistance(d, A);
        return {d, dist, dist, true};
    }
    const double distance = std::sqrt(square);
    return {d, distance * (1 - kDistanceTolerance), distance * (1 + kDistanceTolerance), false};
}

// The candidates whose host distance may be the least are those whose lower
// bound is at most the least upper bound; where one alone is left, below the
// search's start bound, it wins without asking. Otherwise the host is asked
// about each of them, in list order, and they are walked as the tip test walks.
std::int32_t Triangulation::NearestByHost(const Part& part, const Vector3& A) {
    double least = kSearchStart;
    for (const Candidate& candidate : inside_) least = std::min(least, candidate.high);
    std::erase_if(inside_, [&](const Candidate& candidate) { return !(candidate.low <= least); });
    if (inside_.empty()) return kNone;
    if (inside_.size() == 1 && least < kSearchStart) return inside_.front().node;
    std::sort(inside_.begin(), inside_.end(),
              [&](const Candidate& p, const Candidate& q) { return Position(p.node, part) < Position(q.node, part); });
    double best = kSearchStart;
    std::int32_t result = kNone;
    for (Candidate& candidate : inside_) {
        if (!candidate.asked) candidate.low = HostDistance(candidate.node, A);
        if (candidate.low < best) {
            best = candidate.low;
            result = candidate.node;
        }
    }
    return result;
}

// ---- The mends: a split never cuts across the outline, an ear never covers
// it, and where the outline touches itself both are judged at every copy.

// The checks on the outline seen along the axis, given the tip test's w:
// the node to split at, or none for an ear.
std::int32_t Triangulation::CheckedSplitPoint(Part& part, std::int32_t a, std::int32_t w) {
    if (const std::int32_t copy = SplitPointAtPinch(part, a); copy != kNone)
        w = copy;
    else if (const std::int32_t end = SplitPointAlongEdge(part, a); end != kNone)
        w = end;
    else if (w != kNone)
        w = SplitPointInside(part, a, w);
    if (w == kNone) w = SplitPointUnderEar(part, a);
    return w;
}

// Where two lobes pinch at the tip, the ear may lie outside the other lobe's
// copy of the tip: the zero-length split between the copies separates them.
// A copy next to the tip would split off no triangle; a tip reflex by its
// own neighbours has no ear at all.
std::int32_t Triangulation::SplitPointAtPinch(Part& part, std::int32_t a) {
    if (nextInSite_[Place(a)] == kNone && sites_[Place(a)] == static_cast<std::int32_t>(Place(a))) return kNone;
    const std::int32_t b = Prev(a);
    const std::int32_t c = Next(a);
    std::vector<std::int32_t> copies = CopiesOf(a, part);
    std::erase_if(copies, [&](std::int32_t j) { return j == a || j == b || j == c; });
    if (copies.empty()) return kNone;
    const int s = Sense(part);
    const int turn = s * Orient(Plane(b), Plane(a), Plane(c));
    for (const std::int32_t j : copies) {
        if (turn < 0) return j;
        if (turn == 0) continue;
        if (OutsideHoldsTheEar(Plane(Prev(j)), Plane(j), Plane(Next(j)), Plane(b), Plane(c), s)) return j;
    }
    return kNone;
}

// A tip reflex by its own neighbours that lies on another edge of the outline
// joins two lobes there: the split along that edge, to its end that is no
// neighbour of the tip, cuts one of them off. Seen along the axis too. The
// tip is the outline's extreme point along the search axis, so on an outline
// that does not touch itself seen along the axis it is never reflex.
std::int32_t Triangulation::SplitPointAlongEdge(Part& part, std::int32_t a) {
    const std::int32_t b = Prev(a);
    const std::int32_t c = Next(a);
    if (!IsReflex(Plane(b), Plane(a), Plane(c), Sense(part))) return kNone;
    const PlanePoint& p = Plane(a);
    std::vector<std::int32_t> edges = EdgesNear(part, {p.x, p.y, p.x, p.y});
    SortByPosition(edges, part);
    for (const std::int32_t i : edges) {
        const std::int32_t j = Next(i);
        if (i == a || j == a) continue;
        if (!LiesOnSegmentInSpace(Space(a), Space(i), Space(j)) && !LiesOnEdgeInPlane(p, Plane(i), Plane(j))) continue;
        const std::int32_t end = i != b ? i : j;
        if (end != b && end != c) return end;
    }
    return kNone;
}

// The angle-sum test takes points outside long thin triangles and the nearest
// point need not be visible from the tip: w stays when its diagonal lies
// inside the outline, at the points that pinch its ends and where it touches
// too, otherwise the split goes to the deepest point. On a touching outline
// the deepest point may lie on the tip's own side, reached only along it:
// what enters the ear decides then.
std::int32_t Triangulation::SplitPointInside(Part& part, std::int32_t a, std::int32_t w) {
    if (IsDiagonalInside(part, a, w) && IsDiagonalInsideAtPinches(part, a, w) && IsSoundAtTouchingEnd(part, a, w))
        return w;
    const std::int32_t deepest = DeepestPointInTip(part, a);
    if (deepest == kNone || !IsSoundAtTouchingEnd(part, a, deepest)) return kNone;
    return deepest;
}

// A point off a bent outline's plane sees the corners under less than 360
// degrees even where, seen along the axis, it lies inside the ear: cutting
// the ear would fold the surface over it, so the outline splits there.
std::int32_t Triangulation::SplitPointUnderEar(Part& part, std::int32_t a) {
    return OutlineEntersEar(part, a) ? DeepestPointInTip(part, a) : kNone;
}

bool Triangulation::IsDiagonalInside(Part& part, std::int32_t a, std::int32_t w) {
    if (!InsideAngleAtTip(Plane(a), Plane(Prev(a)), Plane(Next(a)), Plane(w), Sense(part))) return false;
    const PlanePoint& p = Plane(a);
    const PlanePoint& q = Plane(w);
    const PlaneBox box{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
    for (const std::int32_t e : EdgesNear(part, box)) {
        const std::int32_t f = Next(e);
        if (e == a || e == w || f == a || f == w) continue;
        if (ProperlyCross(p, q, Plane(e), Plane(f))) return false;
    }
    return true;
}

bool Triangulation::IsDiagonalInsideAtPinches(Part& part, std::int32_t a, std::int32_t w) {
    const auto pinched = [&](std::int32_t end) {
        return nextInSite_[Place(end)] != kNone || sites_[Place(end)] != static_cast<std::int32_t>(Place(end));
    };
    if (!pinched(a) && !pinched(w)) return true;
    const int s = Sense(part);
    for (const auto& [end, other] : {std::pair{a, w}, std::pair{w, a}}) {
        for (const std::int32_t j : CopiesOf(end, part)) {
            if (j == end) continue;
            const PlanePoint& before = Plane(Prev(j));
            const PlanePoint& after = Plane(Next(j));
            if (IsReflex(before, Plane(j), after, s) && !InsideAngleAtTip(Plane(j), before, after, Plane(other), s))
                return false;
        }
    }
    return true;
}

// A diagonal to a point where the outline touches itself may run along an
// edge through it and leave the outline there; judged on the part's whole
// ring, which only such points need.
bool Triangulation::IsSoundAtTouchingEnd(Part& part, std::int32_t a, std::int32_t w) {
    if (!touching_[Place(w)]) return true;
    std::vector<PlanePoint> ring;
    ring.reserve(static_cast<std::size_t>(part.count));
    TipCorner tip{};
    std::size_t at = 0;
    const std::int32_t first = FirstNode(part);
    std::int32_t node = first;
    do {
        if (node == a) tip.a = ring.size();
        if (node == Prev(a)) tip.b = ring.size();
        if (node == Next(a)) tip.c = ring.size();
        if (node == w) at = ring.size();
        ring.push_back(Plane(node));
        node = Next(node);
    } while (node != first);
    return IsDiagonalToATouchingPoint(ring, tip, at, Sense(part));
}

// The point of the tip triangle deepest towards the tip is always visible
// from it; with no such point the tip is an ear. Of points as deep the first
// in list order.
std::int32_t Triangulation::DeepestPointInTip(const Part& part, std::int32_t a) {
    const std::int32_t b = Prev(a);
    const std::int32_t c = Next(a);
    const int side = Orient(Plane(b), Plane(c), Plane(a));
    Nodes inTip = NodesInTriangle(part, a);
    std::erase_if(inTip, [&](std::int32_t i) {
        return i == a || i == b || i == c || !InClosedTriangle(Plane(b), Plane(a), Plane(c), Plane(i));
    });
    SortByPosition(inTip, part);
    std::int32_t best = kNone;
    for (const std::int32_t i : inTip) {
        if (best == kNone || IsDeeperInTip(Plane(b), Plane(c), Plane(a), side, Plane(best), Plane(i))) best = i;
    }
    return best;
}

// Whether the outline reaches into the open triangle (b, a, c): a point
// inside it, an edge starting into it from a point on its border, or an edge
// crossing its side b-c.
bool Triangulation::OutlineEntersEar(Part& part, std::int32_t a) {
    const std::int32_t b = Prev(a);
    const std::int32_t c = Next(a);
    const std::array<PlanePoint, 3> ear{Plane(b), Plane(a), Plane(c)};
    if (Orient(ear[0], ear[1], ear[2]) == 0) return false;
    const PlaneBox side{std::min(ear[0].x, ear[2].x), std::min(ear[0].y, ear[2].y), std::max(ear[0].x, ear[2].x),
                        std::max(ear[0].y, ear[2].y)};
    for (const std::int32_t i : EdgesNear(part, side))
        if (ProperlyCross(ear[0], ear[2], Plane(i), Plane(Next(i)))) return true;
    for (const std::int32_t i : NodesInTriangle(part, a)) {
        if (i == a || i == b || i == c || !InClosedTriangle(ear[0], ear[1], ear[2], Plane(i))) continue;
        if (EntersTriangle(ear, Plane(i), Plane(Next(i))) || EntersTriangle(ear, Plane(i), Plane(Prev(i)))) return true;
    }
    return false;
}

// ---- Cutting.

void Triangulation::CutEar(Part& part, std::int32_t a) {
    const std::int32_t b = Prev(a);
    const std::int32_t c = Next(a);
    AddTriangle(host_, points_, Number(b), Number(a), Number(c), group_);
    AddTerm(part, b, a, -1.0);
    AddTerm(part, a, c, -1.0);
    AddTerm(part, b, c, 1.0);
    PartOf(a) = kNone;
    LeaveOutOfIndexIfGone(a);
    Link(b, c);
    if (part.entry == a) part.entry = c;
    --part.count;
}

// Splits along the diagonal from the tip a to w: the part split off holds w,
// the points after it through the tip's predecessor, and the tip, in this
// order (its list starts at w); the part kept holds the tip, its successor
// and on up to w. The smaller of the two moves to new nodes and a new tip
// set, so that a split costs in proportion to it; the larger is `part`
// afterwards, and the other is returned.
Triangulation::SplitOff Triangulation::Split(Part& part, std::int32_t a, std::int32_t w) {
    // Count both parts at once, stopping at the end of the shorter.
    std::int32_t offCount = 1;
    std::int32_t keptCount = 1;
    std::int32_t fromW = w;
    std::int32_t fromA = a;
    while (fromW != a && fromA != w) {
        fromW = Next(fromW);
        fromA = Next(fromA);
        ++offCount;
        ++keptCount;
    }
    const bool offIsSmaller = fromW == a;
    if (offIsSmaller)
        keptCount = part.count + 2 - offCount;
    else
        offCount = part.count + 2 - keptCount;

    Part moved{nextPartId_++, kNone, offIsSmaller ? static_cast<std::int32_t>(Place(w)) : part.origin,
               offIsSmaller ? offCount : keptCount};
    // The smaller part runs from `first` round to `last`: its inner nodes
    // move, its ends are copied and it closes from the copy of `last` to that
    // of `first`; the larger closes from `first` to `last`.
    const std::int32_t first = offIsSmaller ? w : a;
    const std::int32_t last = offIsSmaller ? a : w;
    for (std::int32_t node = Next(first); node != last; node = Next(node)) {
        PartOf(node) = moved.id;
        if (CanBeTip(node)) moved.tips.push_back(TipKey(node));
    }
    const std::int32_t copyFirst = CopyOf(first, moved.id);
    const std::int32_t copyLast = CopyOf(last, moved.id);
    for (const std::int32_t copy : {copyFirst, copyLast})
        if (CanBeTip(copy)) moved.tips.push_back(TipKey(copy));
    std::sort(moved.tips.begin(), moved.tips.end());
    const std::int32_t afterFirst = Next(first);
    const std::int32_t beforeLast = Prev(last);
    Link(copyFirst, afterFirst);
    Link(beforeLast, copyLast);
    Link(copyLast, copyFirst);
    Link(first, last);
    moved.entry = copyFirst;
    part.entry = a;
    part.count = offIsSmaller ? keptCount : offCount;
    part.origin = offIsSmaller ? part.origin : static_cast<std::int32_t>(Place(w));
    const double whole = part.area;
    const double wholeError = part.areaError;
    SumArea(moved);
    part.area = whole - moved.area;
    part.areaError = wholeError + moved.areaError + kEpsilon * std::fabs(part.area);
    return {std::move(moved), offIsSmaller};
}

void Triangulation::AddLastTriangle(Part& part) {
    const std::int32_t first = FirstNode(part);
    const std::int32_t second = Next(first);
    AddTriangle(host_, points_, Number(first), Number(second), Number(Next(second)), group_);
}

// Depth-first, as nested calls would go: an ear keeps the part, a split
// works on the larger part first and sets the other aside.
//
// On a simple outline the checks of an ear with no point inside cannot fire:
// flat, a point of the closed ear sees its corners under 360 degrees, so the
// tip test finds it; an edge crossing the far side would have to leave the
// ear across one of the tip's own edges or through the tip. Cutting such an
// ear leaves the outline simple, so this holds until a tip test finds a point.
void Triangulation::Run() {
    const auto n = static_cast<std::int32_t>(numbers_.size());
    std::vector<Part> waiting;
    Part part{0, 0, 0, n};
    part.tips.reserve(byRank_.size());
    for (const std::int32_t place : byRank_) part.tips.push_back(TipKey(place));
    SumArea(part);
    for (;;) {
        while (part.count >= 4) {
            const std::int32_t a = Tip(part);
            const TipFilter filter(Space(a), Space(Prev(a)), Space(Next(a)));
            const std::int32_t inside = NearestInside(part, filter, a);
            if (inside != kNone) simpleSoFar_ = false;
            const std::int32_t w = simpleSoFar_ ? kNone : CheckedSplitPoint(part, a, inside);
            if (w == kNone) {
                CutEar(part, a);
                continue;
            }
            // The part split off goes first unless the part kept is larger;
            // `part` is the larger now, so only equal counts go to the other.
            SplitOff other = Split(part, a, w);
            if (other.isFirstPart && other.part.count == part.count) {
                waiting.push_back(std::move(part));
                part = std::move(other.part);
            } else {
                waiting.push_back(std::move(other.part));
            }
        }
        AddLastTriangle(part);
        if (waiting.empty()) return;
        part = std::move(waiting.back());
        waiting.pop_back();
    }
}

}  // namespace

void TriangulatePolygon(HostServices& host, std::span<const Vector3> points, BiLinkList& list, EntityHandle group,
                        FacingAxis facing) {
    std::vector<std::int32_t> numbers;
    numbers.reserve(static_cast<std::size_t>(list.Count()));
    list.SetCurrToFirst();
    while (!list.IsCurrentZero()) {
        numbers.push_back(list.CurrItemData());
        list.DeleteCurr();
    }
    // Fewer than 3 points make no triangle.
    if (numbers.size() >= 3) Triangulation(host, points, numbers, group, facing.axis, facing.clean).Run();
}

}  // namespace zan
