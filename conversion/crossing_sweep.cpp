#include "conversion/crossing_sweep.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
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

bool WindsOnceAroundItsMean(std::span<const PlanePoint> ring) {
    const std::size_t n = ring.size();
    if (n < 3) return false;
    PlanePoint centre{};
    for (const PlanePoint& p : ring) {
        centre.x += p.x;
        centre.y += p.y;
    }
    centre = {centre.x / static_cast<double>(n), centre.y / static_cast<double>(n)};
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

std::optional<std::pair<std::size_t, std::size_t>> SomeProperCrossing(std::span<const PlanePoint> ring) {
    Sweep sweep(ring, Seek::ProperCrossing);
    if (sweep.FindsNoMeeting()) return std::nullopt;
    return sweep.Met();
}

}  // namespace zan
