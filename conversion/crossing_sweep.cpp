#include "conversion/crossing_sweep.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "conversion/split_check.hpp"

namespace zan {

namespace {

bool Before(const PlanePoint& p, const PlanePoint& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); }
bool Same(const PlanePoint& p, const PlanePoint& q) { return p.x == q.x && p.y == q.y; }

// Edge i joins ring point i to the next; `left` is its end the sweep meets
// first. Made from the ring when asked rather than kept, to hold no copy.
struct SweptEdge {
    const PlanePoint& left;
    const PlanePoint& right;
};

class Sweep {
public:
    explicit Sweep(std::span<const PlanePoint> ring) : ring_(ring) {}

    bool FindsNoMeeting();

private:
    // Whether s lies below t where both are met by the sweep line, before
    // any meeting: t's left end lies off s unless the two share it, and
    // then their other ends decide. Anything else is a meeting.
    bool Below(std::uint32_t i, std::uint32_t j) {
        const SweptEdge s = Edge(i);
        const SweptEdge t = Edge(j);
        const bool tLater = !Before(t.left, s.left);
        const SweptEdge first = tLater ? s : t;
        const SweptEdge later = tLater ? t : s;
        int side = Orient(first.left, first.right, later.left);
        if (side == 0) side = Orient(first.left, first.right, later.right);
        if (side == 0) {
            met_ = true;
            return i < j;
        }
        return tLater ? side > 0 : side < 0;
    }

    bool Adjacent(std::uint32_t i, std::uint32_t j) const {
        const std::size_t n = ring_.size();
        return (i + 1) % n == j || (j + 1) % n == i;
    }

    // Whether edges i and j meet, but neighbours at their shared point.
    bool Meet(std::uint32_t i, std::uint32_t j) const {
        const SweptEdge s = Edge(i);
        const SweptEdge t = Edge(j);
        if (Adjacent(i, j)) {
            const PlanePoint& shared = Same(s.left, t.left) || Same(s.left, t.right) ? s.left : s.right;
            const PlanePoint& a = Same(s.left, shared) ? s.right : s.left;
            const PlanePoint& b = Same(t.left, shared) ? t.right : t.left;
            return OnClosedSegment(shared, a, b) || OnClosedSegment(shared, b, a);
        }
        const int o1 = Orient(s.left, s.right, t.left);
        const int o2 = Orient(s.left, s.right, t.right);
        const int o3 = Orient(t.left, t.right, s.left);
        const int o4 = Orient(t.left, t.right, s.right);
        if (o1 * o2 < 0 && o3 * o4 < 0) return true;
        return (o1 == 0 && OnClosedSegment(s.left, s.right, t.left)) ||
               (o2 == 0 && OnClosedSegment(s.left, s.right, t.right)) ||
               (o3 == 0 && OnClosedSegment(t.left, t.right, s.left)) ||
               (o4 == 0 && OnClosedSegment(t.left, t.right, s.right));
    }

    SweptEdge Edge(std::uint32_t i) const {
        const PlanePoint& p = ring_[i];
        const PlanePoint& q = ring_[i + 1 == ring_.size() ? 0 : i + 1];
        return Before(p, q) ? SweptEdge{p, q} : SweptEdge{q, p};
    }

    std::span<const PlanePoint> ring_;
    bool met_ = false;
};

bool Sweep::FindsNoMeeting() {
    const std::size_t n = ring_.size();
    // Each point is the left or the right end of its two edges; at one point
    // the edges that end there leave before those that start there enter.
    struct Event {
        std::uint32_t point;
        std::uint32_t edge;
        bool starts;
    };
    std::vector<Event> events;
    events.reserve(2 * n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto next = static_cast<std::uint32_t>((i + 1) % n);
        const bool fromIsLeft = Before(ring_[i], ring_[next]);
        events.push_back({i, i, fromIsLeft});
        events.push_back({next, i, !fromIsLeft});
    }
    std::sort(events.begin(), events.end(), [&](const Event& p, const Event& q) {
        if (p.point != q.point) return Before(ring_[p.point], ring_[q.point]);
        return !p.starts && q.starts;
    });
    // Two points at one place meet there.
    for (std::size_t k = 1; k < events.size(); ++k)
        if (events[k].point != events[k - 1].point && Same(ring_[events[k].point], ring_[events[k - 1].point]))
            return false;

    const auto below = [this](std::uint32_t i, std::uint32_t j) { return Below(i, j); };
    std::set<std::uint32_t, decltype(below)> status(below);
    std::vector<decltype(status)::iterator> at(n, status.end());
    for (const Event& event : events) {
        if (event.starts) {
            const auto it = status.insert(event.edge).first;
            if (met_) return false;
            at[event.edge] = it;
            if (it != status.begin() && Meet(*std::prev(it), event.edge)) return false;
            if (std::next(it) != status.end() && Meet(*std::next(it), event.edge)) return false;
            continue;
        }
        const auto after = status.erase(at[event.edge]);
        if (after != status.begin() && after != status.end() && Meet(*std::prev(after), *after)) return false;
    }
    return true;
}

}  // namespace

bool IsSimpleRing(std::span<const PlanePoint> ring) { return ring.size() >= 3 && Sweep(ring).FindsNoMeeting(); }

}  // namespace zan
