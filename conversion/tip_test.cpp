// The tip test: the point inside the tip triangle nearest to the tip, as the
// host's angles and distances find it, with our own arithmetic standing in
// for the host's wherever it decides the host's answer (tip_filter.hpp).
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "conversion/tolerances.hpp"
#include "conversion/triangulation.hpp"
#include "errors/error_record.hpp"

namespace zan {

namespace {

// Our distance lies within a few units in the last place of the true one,
// for trusted squares, as the host's does; ours and the host's then lie
// within this of each other, relatively.
constexpr double kDistanceTolerance = 1e-12;

// An overflow or an invalid operation in a sum raises the floating-point
// error; NaN handed in (a zero-length vector's angle) passes through.
double CheckedSum(double x, double y) {
    const double sum = x + y;
    const bool invalid = std::isnan(sum) && !std::isnan(x) && !std::isnan(y);
    const bool overflow = std::isinf(sum) && std::isfinite(x) && std::isfinite(y);
    if (invalid || overflow) RaiseRuntimeError(rt::Overflow);
    return sum;
}

PlaneBox Intersection(const PlaneBox& p, const PlaneBox& q) {
    return {std::max(p.minX, q.minX), std::max(p.minY, q.minY), std::min(p.maxX, q.maxX), std::min(p.maxY, q.maxY)};
}

// The first rank from `low` up to `high` whose coordinate is not `before` the
// place sought, else `high`.
template <class Before>
std::size_t FirstRankNot(const PlaceOrder& order, std::size_t low, std::size_t high, Before&& before) {
    for (std::size_t count = high - low; count > 0;) {
        const std::size_t half = count / 2;
        if (before(order.CoordinateAt(low + half))) {
            low += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return low;
}

// The ranks, first to one past the last, of the places from the tip's rank's
// coordinate to `high` along the search axis, as PlaceOrder::Slab finds them,
// looked for from the tip's rank outwards: back in growing steps over the
// places that share its coordinate, on to at most kSlabScan places from the
// first. A slab wider than that comes back as nothing, and is searched
// through the index. On a long outline the slab is a few places beside the
// tip, and a search of the whole order would cost more than looking at them.
std::optional<std::pair<std::size_t, std::size_t>> SlabFromTip(const PlaceOrder& order, std::size_t rank, double high) {
    const auto at = [&](std::size_t r) { return order.CoordinateAt(r); };
    const double x = at(rank);
    std::size_t step = 1;
    while (step <= rank && !(at(rank - step) < x)) step *= 2;
    const std::size_t first = FirstRankNot(order, step <= rank ? rank - step + 1 : 0, rank,
                                           [x](double along) { return along < x; });
    const std::size_t end = std::min(order.Size(), first + kSlabScan + 1);
    if (end <= rank) return std::nullopt;
    const std::size_t last = FirstRankNot(order, rank, end, [high](double along) { return !(high < along); });
    // All those looked at lie within: the slab may reach farther.
    if (last == end && end < order.Size()) return std::nullopt;
    return std::pair{first, last};
}

}  // namespace

// A region, seen along the axis, that holds every point the filter does not
// leave out without measuring it or by our own measure, so that the index
// looks only where such points may lie: on a long thin ear the box around it
// holds far more.
//
// Such a point lies within the filter's sphere, so seen along the axis within
// its reach of the sphere's centre: the disk and its box. On an outline flat
// along the axis, when the filter looks at the triangle in that plane, it
// also lies at most BoundMargin() outside the filter's bound: on the inner
// side of each of the lines that hold the bound moved out by that, and in
// the bound's box. Each is widened by kBoxSlack of the reach (the box of its extent),
// ten million times the rounding of the filter's distances and of ours: both
// are taken from a corner or the centre, within the disk's box, a few units
// in the last place of the reach. So the region holds every such point, and
// a cell of the index that it cannot meet holds none.
PlaneRegion Triangulation::TipTestRegion(const TipFilter& filter, std::int32_t a) const {
    const PlanePoint centre = DropAxis(filter.Centre(), axis_);
    const double reach = std::sqrt(filter.ReachSquared()) * (1 + kBoxSlack);
    PlaneRegion region{{centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach}, centre, reach * reach};
    if (!UsesBound(filter)) return region;
    const PlanePoint& origin = Plane(a);
    const PlaneBox& offsets = filter.BoundBox();
    const PlaneBox box{origin.x + offsets.minX, origin.y + offsets.minY, origin.x + offsets.maxX,
                       origin.y + offsets.maxY};
    double extent = reach;
    for (const double bound : {box.minX, box.maxX, box.minY, box.maxY}) extent = std::max(extent, std::fabs(bound));
    region.box = Intersection(region.box, box.Widened(kBoxSlack * extent + TipFilter::BoundMargin()));
    // The corners lie in the triangle, which the bound holds.
    region.held = {origin, Plane(nodes_.Prev(a)), Plane(nodes_.Next(a))};
    region.heldCount = 3;
    return region;
}

bool Triangulation::UsesBound(const TipFilter& filter) const {
    return flat_ && filter.SharedAxis() == axis_ && filter.HasBound();
}

// The filter's lines as the region's sides, each moved out as the box is.
void Triangulation::AddBoundSides(PlaneRegion& region, const TipFilter& filter, std::int32_t a) const {
    const double slack = kBoxSlack * std::sqrt(region.reachSquared) + TipFilter::BoundMargin();
    for (const TipFilter::BoundSide& side : filter.BoundSides())
        region.sides[region.sideCount++] = {Plane(a), side.inward, slack + side.beyond};
}

// A place alone at its site is asked about once a tip test, so only shared
// sites keep answers; a tip test's are few, looked through one by one.
Triangulation::Answers* Triangulation::Remember(std::int32_t d) {
    const std::size_t place = nodes_.Place(d);
    if (!touching_.SharesSite(place)) return nullptr;
    const std::int32_t site = touching_.siteOf[place];
    auto answers = std::find_if(answers_.begin(), answers_.end(), [&](const Answers& a) { return a.site == site; });
    if (answers == answers_.end()) {
        answers_.push_back({site, static_cast<std::int32_t>(place)});
        answers = answers_.end() - 1;
    }
    const Vector3& p = places_.Space(static_cast<std::size_t>(answers->place));
    return AlikeBitForBit(p, Space(d)) ? &*answers : nullptr;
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
// looked at nearer ones first seen along the axis, never farther in space,
// and only while one may still be as near as the nearest inside so far.
std::int32_t Triangulation::NearestInside(const Part& part, const TipFilter& filter, std::int32_t a) {
    const std::int32_t b = Prev(a);
    const std::int32_t c = Next(a);
    const Vector3 A = Space(a);
    const Vector3 B = Space(b);
    const Vector3 C = Space(c);
    inside_.clear();
    answers_.clear();
    judged_.clear();
    double least = kSearchStart;
    near_.clear();
    const auto judge = [&](std::int32_t d) {
        if (d == kNone) return;
        near_.push_back(d);
        if (d == a || d == b || d == c) return;
        SiteJudgement* once = JudgedOnce(d);
        if (once && once->judged) {
            if (once->candidate != kNone) JoinCandidate(inside_[static_cast<std::size_t>(once->candidate)], d, part);
            return;
        }
        const Vector3& P = Space(d);
        const TipVerdict verdict = filter.Judge(P);
        const bool inside = verdict != TipVerdict::Outside &&
                            (verdict != TipVerdict::Undecided || HostSeesInside(d, A, B, C));
        if (once) {
            once->judged = true;
            once->candidate = inside ? static_cast<std::int32_t>(inside_.size()) : kNone;
        }
        if (!inside) return;
        inside_.push_back(OwnDistance(d, A, P));
        least = std::min(least, inside_.back().high);
    };
    const auto judgePlace = [&](std::size_t place) { judge(nodes_.NodeAt(place, part.id)); };
    // The part's nodes at the site of `place`, found without a look at the
    // places there that other parts hold. A site alike bit for bit has one
    // verdict and one distance, so one node judged decides for all: when
    // inside, the first in list order stands for them, and another makes it
    // shared, the others left unvisited.
    const auto judgeSite = [&](std::size_t place) {
        if (!touching_.SharesSite(place)) return judgePlace(place);
        const std::int32_t site = touching_.siteOf[place];
        const auto corner = [&](std::int32_t d) { return d == a || d == b || d == c; };
        if (!alikeSite_[static_cast<std::size_t>(site)]) {
            corners_.VisitAtSite(part.id, site, [&](std::int32_t d) {
                if (!corner(d)) judge(d);
                return true;
            });
            return;
        }
        std::int32_t one = kNone;
        corners_.VisitAtSite(part.id, site, [&](std::int32_t d) {
            if (!corner(d)) one = d;
            return one == kNone;
        });
        if (one == kNone) return;
        judge(one);
        if (JudgedOnce(one)->candidate == kNone) return;
        corners_.VisitInPlaceOrder(part.id, site, part.origin, [&](std::int32_t d) {
            if (corner(d) || d == one) return true;
            judge(d);
            return false;
        });
    };
    nearIsWhole_ = true;
    if (spaceTrusted_ && AlikeBitForBit(A, B) && AlikeBitForBit(A, C)) {
        // The corners at one point: any other point sees them along one
        // vector, of a trusted square as its coordinates are trusted, so its
        // three directions are one and the filter leaves it out in a narrow
        // cone. Only the points of the corners' site are judged.
        judgeSite(nodes_.Place(a));
        nearIsWhole_ = false;
    } else if (filter.ReachSquared() == 0.0 || !spaceTrusted_) {
        nodes_.AllNodes(part, all_);
        for (const std::int32_t d : all_) judge(d);
    } else {
        for (const std::int32_t place : unindexed_) judgePlace(static_cast<std::size_t>(place));
        // Squared distances seen along the axis, as computed, are at most
        // ours in space; beyond the limit no point's lower bound reaches the
        // least upper bound. Below kSmallestTrustedSquare rounding may not
        // be relative: all are looked at.
        const auto limit = [&] {
            const double reach = least * (1 + 4 * kDistanceTolerance);
            return std::max(reach * reach, kSmallestTrustedSquare);
        };
        PlaneRegion region = TipTestRegion(filter, a);
        // The part holds no point before its tip along the search axis.
        PlaneBox across = region.box;
        double& from = axis_ != 1 ? across.minX : across.minY;
        const double tipAlong = order_.Along(Plane(a));
        from = std::max(from, tipAlong);
        const double high = axis_ != 1 ? across.maxX : across.maxY;
        const std::int32_t tipRank = order_.RankOf(nodes_.Place(a));
        std::optional<std::pair<std::size_t, std::size_t>> slab;
        if (from == tipAlong && tipRank != kNone && across.IsFinite() && high < kSearchStart)
            slab = SlabFromTip(order_, static_cast<std::size_t>(tipRank), high);
        else if (const auto whole = order_.Slab(across); whole.second - whole.first <= kSlabScan)
            slab = whole;
        // The bound's lines cost more than the rest of the region together,
        // and leave out only points that lie in its box, near a corner: a
        // scan makes them when it first meets such a point of the part.
        bool wedged = !UsesBound(filter);
        const auto wedge = [&] {
            if (!wedged) AddBoundSides(region, filter, a);
            wedged = true;
        };
        if (slab) {
            const auto [first, last] = *slab;
            // Few places lie across the region: all it holds are judged. It
            // holds the corners; a place the part no longer holds has nothing
            // to judge. The slab lies within the box along the search axis;
            // across it, most places of a long thin region's slab lie beyond.
            const double acrossLow = axis_ != 1 ? region.box.minY : region.box.minX;
            const double acrossHigh = axis_ != 1 ? region.box.maxY : region.box.maxX;
            for (auto rank = first; rank < last; ++rank) {
                if (const double x = order_.AcrossAt(rank); !(acrossLow <= x && x <= acrossHigh)) continue;
                const auto place = static_cast<std::size_t>(order_.PlaceAt(rank));
                if (!places_.indexed[place] || !region.Holds(places_.plane[place])) continue;
                const std::int32_t d = nodes_.NodeAt(place, part.id);
                if (d == kNone) continue;
                // Once the sides are made the first look has asked them.
                if (!wedged && d != a && d != b && d != c) {
                    wedge();
                    if (!region.Holds(places_.plane[place])) continue;
                }
                judge(d);
            }
        } else {
            wedge();
            // Where places share sites, the index of sites: a site's nodes
            // all lie where it does, so none is missed inside.
            const bool bySite = touching_.sites.has_value();
            PointIndex& index = bySite ? *touching_.sites : index_;
            const std::array corners{static_cast<std::int32_t>(nodes_.Place(a)),
                                     static_cast<std::int32_t>(nodes_.Place(b)),
                                     static_cast<std::int32_t>(nodes_.Place(c))};
            // Where it found others, the first look is left out of as many
            // tip tests as it has found others in a row, up to kLooksLeftOut:
            // it only saves time, and on an outline where regions hold
            // others, as a comb's do, it would cost some at every tip.
            const bool look = !bySite && looksToLeaveOut_ == 0;
            if (looksToLeaveOut_ > 0) --looksToLeaveOut_;
            const bool onlyCorners = look && !index_.HoldsOther(region, corners);
            if (look) {
                lookMisses_ = onlyCorners ? 0 : std::min(lookMisses_ + 1, kLooksLeftOut);
                looksToLeaveOut_ = lookMisses_;
            }
            if (onlyCorners) {
                // Only the corners lie in the region, as on a convex outline
                // nearly always: none is a candidate, and the nearest search
                // would find nothing else.
                for (const std::int32_t place : corners) {
                    const auto p = static_cast<std::size_t>(place);
                    if (places_.indexed[p] && region.Holds(places_.plane[p])) judgePlace(p);
                }
            } else {
                nearIsWhole_ = index.VisitNearest(region, Plane(a), limit, [&](std::int32_t place) {
                    bySite ? judgeSite(static_cast<std::size_t>(place)) : judgePlace(static_cast<std::size_t>(place));
                }) && !bySite;
            }
        }
    }
    return NearestByHost(part, A);
}

// The points of a site alike bit for bit have one verdict and one distance,
// and the host's answers about one stand for all: such a site is judged once
// a tip test. None for a place alone or a site of -0 beside +0.
Triangulation::SiteJudgement* Triangulation::JudgedOnce(std::int32_t d) {
    const std::size_t place = nodes_.Place(d);
    if (alikeSite_.empty() || !touching_.SharesSite(place)) return nullptr;
    const auto site = static_cast<std::size_t>(touching_.siteOf[place]);
    if (!alikeSite_[site]) return nullptr;
    const std::size_t slot = siteSlot_[site];
    if (slot < judged_.size() && judged_[slot].site == static_cast<std::int32_t>(site)) return &judged_[slot];
    siteSlot_[site] = static_cast<std::uint32_t>(judged_.size());
    judged_.push_back({static_cast<std::int32_t>(site)});
    return &judged_.back();
}

// Another node with the candidate's point: the first in list order stands
// for both, as the walk asks the host about it first and the other never
// comes nearer.
void Triangulation::JoinCandidate(Candidate& candidate, std::int32_t d, const Part& part) const {
    if (nodes_.Position(d, part) < nodes_.Position(candidate.node, part)) candidate.node = d;
    candidate.shared = true;
}

// Our distance from the tip with the bounds that hold the host's, or the
// host's own where ours cannot be trusted.
Triangulation::Candidate Triangulation::OwnDistance(std::int32_t d, const Vector3& A, const Vector3& P) {
    const double square = (P[0] - A[0]) * (P[0] - A[0]) + (P[1] - A[1]) * (P[1] - A[1]) + (P[2] - A[2]) * (P[2] - A[2]);
    if (!(square >= kSmallestTrustedSquare && square <= kLargestTrustedSquare)) {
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
    if (inside_.size() == 1 && !inside_.front().shared && least < kSearchStart) return inside_.front().node;
    std::sort(inside_.begin(), inside_.end(), [&](const Candidate& p, const Candidate& q) {
        return nodes_.Position(p.node, part) < nodes_.Position(q.node, part);
    });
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

}  // namespace zan
