#include "conversion/crossing_sweep.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "conversion/split_check.hpp"

namespace zan {

namespace {

bool Before(const PlanePoint& p, const PlanePoint& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); }
bool Same(const PlanePoint& p, const PlanePoint& q) { return p.x == q.x && p.y == q.y; }

bool IsSweptExactlyAt(const PlanePoint& p) {
    return std::ranges::all_of(std::array{p.x, p.y}, [](double x) {
        const double a = std::fabs(x);
        return a == 0.0 || (a >= 0x1p-400 && a <= 0x1p400);
    });
}

// Edge i joins ring point i to the next; `left` is its end the sweep meets
// first. Made from the ring when asked rather than kept, to hold no copy:
// the sweep keeps a byte an edge for which end that is.
struct SweptEdge {
    const PlanePoint& left;
    const PlanePoint& right;
};

// What the sweep looks for.
enum class Seek {
    // Any meeting but neighbours' at their shared point.
    Meeting,
    // Crossings at a point inside both edges alone: edges may touch, share
    // ends and overlap. At the first such crossing p (in sweep order) the
    // order kept is the edges' order just before p, and ties along one line
    // by number are as good as any: once the edges that end at p have left,
    // those passing through p are neighbours, and two of them that run
    // apart cross at p. The pair of those that became neighbours last was
    // tested then.
    ProperCrossing,
};

class Sweep {
public:
    Sweep(std::span<const PlanePoint> ring, Seek seek) : ring_(ring), seek_(seek) {}

    bool FindsNoMeeting();
    // The pair of edges whose test ended the sweep, where one did.
    std::pair<std::uint32_t, std::uint32_t> Met() const { return met_by_; }

private:
    // Whether s lies below t where both are met by the sweep line, before
    // any meeting: t's left end lies off s unless the two share it, and
    // then their other ends decide. Edges along one line are a meeting, or
    // ordered by number where only crossings count.
    bool Below(std::uint32_t i, std::uint32_t j) {
        const SweptEdge s = Edge(i);
        const SweptEdge t = Edge(j);
        const bool tLater = !Before(t.left, s.left);
        const SweptEdge first = tLater ? s : t;
        const SweptEdge later = tLater ? t : s;
        int side = Orient(first.left, first.right, later.left);
        if (side == 0) side = Orient(first.left, first.right, later.right);
        if (side == 0) {
            if (seek_ == Seek::Meeting) met_ = true;
            return i < j;
        }
        return tLater ? side > 0 : side < 0;
    }

    // Whether edges i and j meet as sought: for a meeting, but neighbours at
    // their shared point.
    bool Meet(std::uint32_t i, std::uint32_t j) const {
        if (seek_ == Seek::ProperCrossing) {
            const SweptEdge s = Edge(i);
            const SweptEdge t = Edge(j);
            return ProperlyCross(s.left, s.right, t.left, t.right);
        }
        return HowEdgesMeet(ring_, i, j) != EdgeMeeting::None;
    }

    bool Tested(std::uint32_t i, std::uint32_t j) {
        met_by_ = {std::min(i, j), std::max(i, j)};
        return Meet(i, j);
    }

    SweptEdge Edge(std::uint32_t i) const {
        const PlanePoint& p = ring_[i];
        const PlanePoint& q = ring_[i + 1 == ring_.size() ? 0 : i + 1];
        return fromIsLeft_[i] ? SweptEdge{p, q} : SweptEdge{q, p};
    }

    std::span<const PlanePoint> ring_;
    Seek seek_;
    std::vector<std::uint8_t> fromIsLeft_;
    bool met_ = false;
    std::pair<std::uint32_t, std::uint32_t> met_by_{};
};

bool Sweep::FindsNoMeeting() {
    const std::size_t n = ring_.size();
    // Each point is the left or the right end of its two edges; at one place
    // the edges that end there leave before those that start there enter.
    // Each holds its point's coordinates, which the sort reads most.
    struct Event {
        PlanePoint at;
        std::uint32_t point;
        std::uint32_t edge;
        bool starts;
    };
    std::vector<Event> events;
    events.reserve(2 * n);
    fromIsLeft_.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto next = static_cast<std::uint32_t>((i + 1) % n);
        // A point's edge to itself crosses nothing.
        if (seek_ == Seek::ProperCrossing && Same(ring_[i], ring_[next])) continue;
        const bool fromIsLeft = Before(ring_[i], ring_[next]);
        fromIsLeft_[i] = fromIsLeft;
        events.push_back({ring_[i], i, i, fromIsLeft});
        events.push_back({ring_[next], next, i, !fromIsLeft});
    }
    std::sort(events.begin(), events.end(), [](const Event& p, const Event& q) {
        if (!Same(p.at, q.at)) return Before(p.at, q.at);
        if (p.starts != q.starts) return q.starts;
        return p.point < q.point;
    });
    // Two points at one place meet there.
    if (seek_ == Seek::Meeting)
        for (std::size_t k = 1; k < events.size(); ++k)
            if (events[k].point != events[k - 1].point && Same(events[k].at, events[k - 1].at)) return false;

    const auto below = [this](std::uint32_t i, std::uint32_t j) { return Below(i, j); };
    std::set<std::uint32_t, decltype(below)> status(below);
    std::vector<decltype(status)::iterator> at(n, status.end());
    for (const Event& event : events) {
        if (event.starts) {
            const auto it = status.insert(event.edge).first;
            if (met_) return false;
            at[event.edge] = it;
            if (it != status.begin() && Tested(*std::prev(it), event.edge)) return false;
            if (std::next(it) != status.end() && Tested(*std::next(it), event.edge)) return false;
            continue;
        }
        const auto after = status.erase(at[event.edge]);
        if (after != status.begin() && after != status.end() && Tested(*std::prev(after), *after)) return false;
    }
    return true;
}

}  // namespace

EdgeMeeting HowEdgesMeet(std::span<const PlanePoint> ring, std::size_t i, std::size_t j) {
    const std::size_t n = ring.size();
    const PlanePoint& p = ring[i];
    const PlanePoint& q = ring[i + 1 == n ? 0 : i + 1];
    const PlanePoint& r = ring[j];
    const PlanePoint& t = ring[j + 1 == n ? 0 : j + 1];
    if (i + 1 == j || j + 1 == i || (i + 1 == n && j == 0) || (j + 1 == n && i == 0)) {
        // Neighbours share a point and cross nowhere; they meet where one
        // doubles back along the other.
        const PlanePoint& shared = Same(p, r) || Same(p, t) ? p : q;
        const PlanePoint& a = Same(p, shared) ? q : p;
        const PlanePoint& b = Same(r, shared) ? t : r;
        return OnClosedSegment(shared, a, b) || OnClosedSegment(shared, b, a) ? EdgeMeeting::Touching
                                                                              : EdgeMeeting::None;
    }
    // Edges that meet share a point, in both boxes.
    if (std::max(p.x, q.x) < std::min(r.x, t.x) || std::max(r.x, t.x) < std::min(p.x, q.x) ||
        std::max(p.y, q.y) < std::min(r.y, t.y) || std::max(r.y, t.y) < std::min(p.y, q.y))
        return EdgeMeeting::None;
    const int o1 = Orient(p, q, r);
    const int o2 = Orient(p, q, t);
    if (o1 * o2 > 0) return EdgeMeeting::None;
    const int o3 = Orient(r, t, p);
    const int o4 = Orient(r, t, q);
    if (o1 * o2 < 0 && o3 * o4 < 0) return EdgeMeeting::Crossing;
    return (o1 == 0 && OnClosedSegment(p, q, r)) || (o2 == 0 && OnClosedSegment(p, q, t)) ||
                   (o3 == 0 && OnClosedSegment(r, t, p)) || (o4 == 0 && OnClosedSegment(r, t, q))
               ? EdgeMeeting::Touching
               : EdgeMeeting::None;
}

bool IsSimpleRing(std::span<const PlanePoint> ring) {
    return ring.size() >= 3 && Sweep(ring, Seek::Meeting).FindsNoMeeting();
}

bool IsSweptExactly(std::span<const PlanePoint> ring) { return std::ranges::all_of(ring, IsSweptExactlyAt); }

bool WindsOnceAround(std::span<const PlanePoint> ring, PlanePoint centre) {
    const std::size_t n = ring.size();
    if (n < 3) return false;
    // Any centre will do for the test: one too close to 0 to keep the signs
    // exact is moved onto it.
    for (double* c : {&centre.x, &centre.y})
        if (std::fabs(*c) < 0x1p-400) *c = 0.0;
    if (!IsSweptExactlyAt(centre)) return false;
    const int sense = Orient(centre, ring[n - 1], ring[0]);
    if (sense == 0) return false;
    // Directions from the centre in the half-open upper half: each edge turns
    // them by under half a turn, so the ring enters and leaves that half once
    // a turn it winds.
    const auto above = [&centre](const PlanePoint& p) { return p.y > centre.y || (p.y == centre.y && p.x > centre.x); };
    std::size_t changes = 0;
    bool wasAbove = above(ring[n - 1]);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && Orient(centre, ring[i - 1], ring[i]) != sense) return false;
        const bool isAbove = above(ring[i]);
        changes += isAbove != wasAbove;
        if (changes > 2) return false;
        wasAbove = isAbove;
    }
    return changes == 2;
}

bool WindsOnceAroundItsMean(std::span<const PlanePoint> ring) {
    PlanePoint sum{};
    for (const PlanePoint& p : ring) {
        sum.x += p.x;
        sum.y += p.y;
    }
    const auto n = static_cast<double>(ring.size());
    return WindsOnceAround(ring, {sum.x / n, sum.y / n});
}

namespace {

struct Bounds {
    double minX, maxX, minY, maxY;
};

// Edge i as the half-plane a . x <= b whose inside lies on the ring's inner
// side, to the left of an edge of a ring that turns counter-clockwise.
struct HalfPlane {
    PlanePoint a;
    double b;
};

HalfPlane EdgeHalfPlane(std::span<const PlanePoint> ring, int sense, std::uint32_t i) {
    const PlanePoint& p = ring[i];
    const PlanePoint& q = ring[i + 1 == ring.size() ? 0 : i + 1];
    const PlanePoint a{sense * (q.y - p.y), sense * (p.x - q.x)};
    return {a, a.x * p.x + a.y * p.y};
}

// The point of the region left of every edge (right, for a ring that turns
// clockwise) and inside `box` that lies farthest along `direction`, by
// Seidel's linear program: the edges are taken in `order`, and where the
// best point so far lies beyond an edge's line, the new best lies on that
// line, the best of it that the edges before leave. Expected linear time in
// a random order. In floating point, so near enough: none where the region
// looks empty.
std::optional<PlanePoint> FarthestInside(std::span<const PlanePoint> ring, int sense, const Bounds& box,
                                         const std::vector<std::uint32_t>& order, PlanePoint direction) {
    const std::array<HalfPlane, 4> sides{HalfPlane{{1, 0}, box.maxX}, HalfPlane{{-1, 0}, -box.minX},
                                         HalfPlane{{0, 1}, box.maxY}, HalfPlane{{0, -1}, -box.minY}};
    PlanePoint best{direction.x > 0 ? box.maxX : box.minX, direction.y > 0 ? box.maxY : box.minY};
    const auto dot = [](const PlanePoint& u, const PlanePoint& v) { return u.x * v.x + u.y * v.y; };
    for (std::size_t k = 0; k < order.size(); ++k) {
        const HalfPlane h = EdgeHalfPlane(ring, sense, order[k]);
        if (dot(h.a, best) <= h.b) continue;
        // Along the line: from its foot `from` in the direction `along`.
        const double norm = dot(h.a, h.a);
        if (!(norm > 0)) return std::nullopt;
        const PlanePoint from{h.a.x * h.b / norm, h.a.y * h.b / norm};
        const PlanePoint along{-h.a.y, h.a.x};
        double low = -std::numeric_limits<double>::infinity();
        double high = std::numeric_limits<double>::infinity();
        const auto limit = [&](const HalfPlane& g) {
            const double rate = dot(g.a, along);
            const double room = g.b - dot(g.a, from);
            if (rate > 0)
                high = std::min(high, room / rate);
            else if (rate < 0)
                low = std::max(low, room / rate);
            else if (room < 0)
                low = std::numeric_limits<double>::infinity();
        };
        for (const HalfPlane& side : sides) limit(side);
        for (std::size_t j = 0; j < k; ++j) limit(EdgeHalfPlane(ring, sense, order[j]));
        if (!(low <= high)) return std::nullopt;
        const double t = dot(direction, along) > 0 ? high : low;
        best = {from.x + t * along.x, from.y + t * along.y};
    }
    return best;
}

}  // namespace

bool WindsOnceAroundItsKernel(std::span<const PlanePoint> ring) {
    const std::size_t n = ring.size();
    if (n < 3) return false;
    double area = 0;
    Bounds box{ring[0].x, ring[0].x, ring[0].y, ring[0].y};
    for (std::size_t i = 0; i < n; ++i) {
        const PlanePoint& p = ring[i];
        const PlanePoint& q = ring[i + 1 == n ? 0 : i + 1];
        area += p.x * q.y - q.x * p.y;
        box = {std::min(box.minX, p.x), std::max(box.maxX, p.x), std::min(box.minY, p.y), std::max(box.maxY, p.y)};
    }
    if (!(area != 0) || !std::isfinite(area)) return false;
    const int sense = area > 0 ? 1 : -1;
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    // A fixed order from a fixed seed: the same work for the same ring.
    std::mt19937 generator(n);
    for (std::size_t k = n - 1; k > 0; --k) std::swap(order[k], order[generator() % (k + 1)]);
    // Halfway between the kernel's two points farthest along x and back,
    // the middle of its extent along y lies inside it, where it has room.
    const auto right = FarthestInside(ring, sense, box, order, {1, 0x1p-10});
    if (!right) return false;
    const auto left = FarthestInside(ring, sense, box, order, {-1, -0x1p-10});
    if (!left) return false;
    const double x = (left->x + right->x) / 2;
    double low = box.minY;
    double high = box.maxY;
    for (std::uint32_t i = 0; i < n; ++i) {
        const HalfPlane h = EdgeHalfPlane(ring, sense, i);
        const double room = h.b - h.a.x * x;
        if (h.a.y > 0)
            high = std::min(high, room / h.a.y);
        else if (h.a.y < 0)
            low = std::max(low, room / h.a.y);
    }
    return low < high && WindsOnceAround(ring, {x, (low + high) / 2});
}

std::optional<std::pair<std::size_t, std::size_t>> SomeProperCrossing(std::span<const PlanePoint> ring) {
    Sweep sweep(ring, Seek::ProperCrossing);
    if (sweep.FindsNoMeeting()) return std::nullopt;
    return sweep.Met();
}

}  // namespace zan
