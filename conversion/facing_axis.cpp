#include "conversion/facing_axis.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "conversion/crossing_sweep.hpp"
#include "conversion/mdlMeshpatch.hpp"

namespace zan {

namespace {

constexpr double kLeastSquaredSum = 0.25;  // the sum of unit normals is at least 0.5 long
constexpr std::size_t kPairsBeforeSweep = 16;

struct EdgeBox {
    double minX, maxX, minY, maxY;
};

EdgeBox BoxOf(const PlanePoint& p, const PlanePoint& q) {
    return {std::min(p.x, q.x), std::max(p.x, q.x), std::min(p.y, q.y), std::max(p.y, q.y)};
}

bool IsLongFiniteSum(const Vector3& v) {
    const bool finite = std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
    return finite && v[0] * v[0] + v[1] * v[1] + v[2] * v[2] >= kLeastSquaredSum;
}

// What a search for crossings wants: the first pair in edge order, or any.
enum class Wanted { First, Any };

std::optional<EdgeCrossing> ProperCrossing(std::span<const PlanePoint> ring, Wanted wanted, bool& meetsNowhere);

// Whether the ring has area and crosses nowhere; `meetsNowhere` set where the
// search swept it and found it meeting itself nowhere.
bool IsClean(std::span<const PlanePoint> ring, bool& meetsNowhere) {
    meetsNowhere = false;
    return RingAreaSign(ring) != 0 && !ProperCrossing(ring, Wanted::Any, meetsNowhere);
}

// Per edge, whether an earlier edge has the same ends, bit for bit: it
// crosses what that one crosses, and an identical segment crosses neither,
// so the first crossing in edge order is found among the first of each. Such
// edges share their left side: each run of equal left sides is sorted by the
// ends' bits, where an outline repeating a few points would otherwise pair
// every edge with every other.
std::vector<std::uint8_t> Copies(std::span<const PlanePoint> ring, const std::vector<double>& left,
                                 const std::vector<std::uint32_t>& byLeft) {
    const std::size_t n = ring.size();
    std::vector<std::uint8_t> copies(n, 0);
    using Ends = std::array<std::uint64_t, 4>;
    const auto ends = [&](std::uint32_t i) {
        const PlanePoint& p = ring[i];
        const PlanePoint& q = ring[i + 1 == n ? 0 : i + 1];
        return Ends{std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y),
                    std::bit_cast<std::uint64_t>(q.x), std::bit_cast<std::uint64_t>(q.y)};
    };
    std::vector<std::pair<Ends, std::uint32_t>> run;
    for (std::size_t first = 0, last = 0; first < n; first = last) {
        for (last = first + 1; last < n && left[byLeft[last]] == left[byLeft[first]];) ++last;
        if (last - first < 2) continue;
        run.clear();
        for (std::size_t k = first; k < last; ++k) run.emplace_back(ends(byLeft[k]), byLeft[k]);
        std::sort(run.begin(), run.end());
        for (std::size_t k = 1; k < run.size(); ++k)
            if (run[k].first == run[k - 1].first) copies[run[k].second] = 1;
    }
    return copies;
}

// How many pairs of edges overlap along x, counted until `enough`: each edge
// in the order of left sides with those after it that start within it,
// found by a search that gallops from the edge, as most overlap few.
std::size_t PairsAlongX(const std::vector<double>& sortedLeft, const std::vector<double>& right, std::size_t enough) {
    const std::size_t n = sortedLeft.size();
    std::size_t pairs = 0;
    for (std::size_t k = 0; k < n && pairs < enough; ++k) {
        const auto within = [&](std::size_t m) { return sortedLeft[m] <= right[k]; };
        std::size_t step = 1;
        while (k + step < n && within(k + step)) step *= 2;
        // Edge k + step / 2 starts within, k + step (or the end) does not.
        std::size_t first = k + step / 2 + 1;
        std::size_t last = std::min(k + step, n);
        while (first < last) {
            const std::size_t middle = first + (last - first) / 2;
            if (within(middle))
                first = middle + 1;
            else
                last = middle;
        }
        pairs += first - k - 1;
    }
    return pairs;
}

// `meetsNowhere` is set where a test with exact signs found the ring meeting
// itself nowhere.
std::optional<EdgeCrossing> ProperCrossing(std::span<const PlanePoint> ring, Wanted wanted, bool& meetsNowhere) {
    const std::size_t n = ring.size();
    const bool exact = IsSweptExactly(ring);
    if (exact && WindsOnceAroundItsMean(ring)) {
        meetsNowhere = true;
        return std::nullopt;
    }
    // The edges' boxes are made from the ring when needed, but for their left
    // sides, which the sort and the sweep read most.
    const auto box = [&](std::size_t i) { return BoxOf(ring[i], ring[i + 1 == n ? 0 : i + 1]); };
    std::vector<double> left;
    left.reserve(n);
    for (std::size_t i = 0; i < n; ++i) left.push_back(box(i).minX);
    std::vector<std::uint32_t> byLeft(n);
    std::iota(byLeft.begin(), byLeft.end(), 0u);
    std::stable_sort(byLeft.begin(), byLeft.end(),
                     [&left](std::uint32_t i, std::uint32_t j) { return left[i] < left[j]; });
    // An edge with the ends of an earlier one crosses as that one does.
    const std::vector<std::uint8_t> copies = Copies(ring, left, byLeft);
    std::erase_if(byLeft, [&copies](std::uint32_t i) { return copies[i] != 0; });
    const std::size_t m = byLeft.size();
    std::vector<double> sortedLeft(m);
    std::vector<double> sortedRight(m);
    for (std::size_t k = 0; k < m; ++k) {
        sortedLeft[k] = left[byLeft[k]];
        sortedRight[k] = box(byLeft[k]).maxX;
    }

    // Sweep along x: only edges whose boxes meet can meet; every pair that
    // does is met once, and the first crossing in edge order is kept. Where
    // none meets, nor two edges share their ends, the ring meets itself
    // nowhere. After `budget` pairs it gives up.
    bool meets = m < n;
    const auto crossingAmongPairs = [&](std::size_t budget) -> std::optional<EdgeCrossing> {
        std::optional<EdgeCrossing> first;
        std::size_t pairs = 0;
        for (std::size_t k = 0; k < m; ++k) {
            const std::size_t i = byLeft[k];
            const EdgeBox boxI = box(i);
            for (std::size_t l = k + 1; l < m && sortedLeft[l] <= boxI.maxX; ++l) {
                if (++pairs > budget) return std::nullopt;
                const std::size_t j = byLeft[l];
                const EdgeBox boxJ = box(j);
                if (boxJ.minY > boxI.maxY || boxI.minY > boxJ.maxY) continue;
                const EdgeMeeting how = HowEdgesMeet(ring, i, j);
                meets = meets || how != EdgeMeeting::None;
                if (how != EdgeMeeting::Crossing) continue;
                const EdgeCrossing crossing{std::min(i, j), std::max(i, j)};
                if (wanted == Wanted::Any) return crossing;
                if (!first || crossing.first < first->first ||
                    (crossing.first == first->first && crossing.second < first->second))
                    first = crossing;
            }
        }
        return first;
    };

    // Where many boxes overlap along x (long spikes, or spokes from a point
    // the ring keeps coming back to), a star of spikes is told in linear time
    // around a point of its kernel. A ring that crosses itself mostly shows
    // it among its first n pairs, which cost less than a sweep: they are
    // looked at first. Then another ring that meets itself nowhere is told by one
    // sweep in O(n log n), and one that may only touch itself by a sweep for
    // crossings alone: it tells whether there is one, and names one, but not
    // the first in edge order.
    const std::size_t enough = kPairsBeforeSweep * n;
    if (PairsAlongX(sortedLeft, sortedRight, enough) >= enough) {
        if (exact && WindsOnceAroundItsKernel(ring)) {
            meetsNowhere = true;
            return std::nullopt;
        }
        if (wanted == Wanted::Any)
            if (const auto crossing = crossingAmongPairs(n)) return crossing;
        if (IsSimpleRing(ring)) {
            meetsNowhere = exact;
            return std::nullopt;
        }
        if (exact) {
            const auto some = SomeProperCrossing(ring);
            if (!some) return std::nullopt;
            if (wanted == Wanted::Any) return EdgeCrossing{some->first, some->second};
        }
    }
    const std::optional<EdgeCrossing> first = crossingAmongPairs(std::numeric_limits<std::size_t>::max());
    meetsNowhere = exact && n >= 3 && !meets;
    return first;
}

}  // namespace

std::vector<PlanePoint> ProjectedRing(std::span<const Vector3> points, std::int32_t axis) {
    std::vector<PlanePoint> ring;
    ring.reserve(points.size());
    for (const auto& p : points) ring.push_back(DropAxis(p, axis));
    return ring;
}

std::optional<EdgeCrossing> FirstProperCrossing(std::span<const PlanePoint> ring) {
    bool meetsNowhere = false;
    return ProperCrossing(ring, Wanted::First, meetsNowhere);
}

bool IsCleanRing(std::span<const PlanePoint> ring) {
    bool meetsNowhere = false;
    return IsClean(ring, meetsNowhere);
}

std::int32_t NewellAxis(std::span<const Vector3> points) {
    Vector3 normal{};
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const Vector3& o = points[0];
        const Vector3 p{points[i][0] - o[0], points[i][1] - o[1], points[i][2] - o[2]};
        const Vector3 q{points[i + 1][0] - o[0], points[i + 1][1] - o[1], points[i + 1][2] - o[2]};
        normal[0] += p[1] * q[2] - p[2] * q[1];
        normal[1] += p[2] * q[0] - p[0] * q[2];
        normal[2] += p[0] * q[1] - p[1] * q[0];
    }
    return GetDominantAxis(normal);
}

void CornerNormalSum::Add(HostServices& host, std::span<const Vector3> points, std::size_t i) {
    if (i >= 1) {
        previousEdge_ = edge_;
        host.GetVectorBetweenPoints(points[i - 1], points[i], edge_);
    }
    if (i >= 2) {
        host.GetCrossProduct(previousEdge_, edge_, normal_);
        host.NormalizeVector(normal_, normal_);
        host.AddToVector(sum_, normal_);
    }
}

std::int32_t CornerNormalSum::FacingAxis(HostServices& host, double scale) {
    Vector3 facing = sum_;
    host.ScaleVector(facing, scale);
    host.CopyVector(normal_, facing);
    host.NormalizeVector(normal_, normal_);
    return GetDominantAxis(normal_);
}

SummedNormals SumCornerNormals(std::span<const Vector3> points, HostServices& arithmetic) {
    CornerNormalSum normals;
    for (std::size_t i = 0; i < points.size(); ++i) normals.Add(arithmetic, points, i);
    SummedNormals summed{normals.Sum()};
    if (points.size() >= 2) summed.axis = normals.FacingAxis(arithmetic, 1.0 / static_cast<double>(points.size() - 1));
    return summed;
}

// What the driver relies on of the host's vector operations: each component
// of a result within kHostUlps units in the last place of the exact result
// on the host's own inputs; for a cross product, of the two products it
// subtracts, summed in magnitude, as the plain formula in doubles rounds; for
// a unit vector, of the exact one (for a vector whose squares are normal
// doubles); a copy exact; the same answer to the same question. Any host that
// does the arithmetic in doubles, with fused or wider intermediates or
// without, lies well within. What it makes of a zero vector is its own.
//
// The proof. With u = 2^-52, e and e' our edges (correctly rounded), c = e x e'
// ours and T the sums of the products' magnitudes, the host's edges are off by
// K u of each component and its cross product by K u of T besides, so its
// c' lies within b = kCrossError |T| of ours (our own rounding included). Where
// 2b < |c|, c' is not zero and its direction lies within 2b / |c| of ours:
// each component of the host's unit normal lies within r = 2.001 b / |c| +
// (K + 4) u of ours. Elsewhere (c' may be zero, or our edges lie outside the
// range we trust) the host makes that corner's unit normal as the driver's
// loop would, and we add its very answer: r = 0. The sums then part by at
// most D, which grows by r and by (K + 2) u of the partial sum's size at each
// corner (the host's rounding and ours). Scaling by 1 / (n - 1) and making a
// unit vector each move a component by K u of itself (a subnormal by units
// of 2^-1074, far below kSubnormalSlack): where the largest component of ours,
// less D, stays above the others plus D by those factors, the host picks its
// axis too. Its length parts from ours by at most |D|, which decides the test
// for 0.5. Edges, products and squares stay within the normal doubles while
// edge components are 0 or within [2^-200, 2^200].
namespace {

constexpr double kUnit = 0x1p-52;
constexpr double kHostUlps = 8;
constexpr double kCrossError = (4 * kHostUlps + 8) * kUnit;
constexpr double kSumError = (kHostUlps + 2) * kUnit;
constexpr double kScaledError = (2 * kHostUlps + 4) * kUnit;
constexpr double kSubnormalSlack = 0x1p-900;
// A host off by units in the last place of an exact zero edge component.
constexpr double kZeroEdgeSlack = 0x1p-860;
constexpr double kLeastLargest = 0x1p-200;
constexpr double kLengthMargin = 1e-12;
// A host's unit normal we add as it comes, while the sum's bound holds for it.
constexpr double kLargestAddend = 2;

bool IsTrustedEdge(const Vector3& e) {
    return std::ranges::all_of(e, [](double x) {
        const double a = std::fabs(x);
        return a == 0.0 || (a >= 0x1p-200 && a <= 0x1p200);
    });
}

double Length(const Vector3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The host's edges and corner normals as the driver's loop asks for them,
// each edge once however many corners need it.
class HostCorners {
public:
    HostCorners(HostServices& host, std::span<const Vector3> points) : host_(host), points_(points) {}

    // The host's unit normal at point i - 1.
    Vector3 UnitNormal(std::size_t i) {
        const Vector3 before = Edge(i - 1);
        const Vector3 after = Edge(i);
        Vector3 normal;
        host_.GetCrossProduct(before, after, normal);
        host_.NormalizeVector(normal, normal);
        return normal;
    }

private:
    // The edge from point i - 1 to point i.
    Vector3 Edge(std::size_t i) {
        if (edgeAt_ != i) {
            host_.GetVectorBetweenPoints(points_[i - 1], points_[i], edge_);
            edgeAt_ = i;
        }
        return edge_;
    }

    HostServices& host_;
    std::span<const Vector3> points_;
    Vector3 edge_{};
    std::size_t edgeAt_ = 0;  // none yet: edges start at 1
};

}  // namespace

std::optional<SummedNormals> ProvenCornerNormals(std::span<const Vector3> points, HostServices& host) {
    if (points.size() < 3) return std::nullopt;
    const auto edge = [&](std::size_t i) {
        return Vector3{points[i][0] - points[i - 1][0], points[i][1] - points[i - 1][1],
                       points[i][2] - points[i - 1][2]};
    };
    HostCorners hosts(host, points);
    Vector3 previous = edge(1);
    bool previousTrusted = IsTrustedEdge(previous);
    Vector3 sum{};
    Vector3 apart{};  // D
    for (std::size_t i = 2; i < points.size(); ++i) {
        const Vector3 e = edge(i);
        const bool trusted = IsTrustedEdge(e);
        const Vector3& p = previous;
        const Vector3 c{p[1] * e[2] - p[2] * e[1], p[2] * e[0] - p[0] * e[2], p[0] * e[1] - p[1] * e[0]};
        const Vector3 terms{std::fabs(p[1] * e[2]) + std::fabs(p[2] * e[1]),
                            std::fabs(p[2] * e[0]) + std::fabs(p[0] * e[2]),
                            std::fabs(p[0] * e[1]) + std::fabs(p[1] * e[0])};
        const double length = Length(c);
        const double b = kCrossError * Length(terms) + kZeroEdgeSlack;
        Vector3 normal;
        double r = 0.0;
        if (previousTrusted && trusted && 2 * b < length) {
            normal = {c[0] / length, c[1] / length, c[2] / length};
            r = 2.001 * b / length + (kHostUlps + 4) * kUnit;
        } else {
            normal = hosts.UnitNormal(i);
            if (!std::ranges::all_of(normal, [](double x) { return std::fabs(x) <= kLargestAddend; }))
                return std::nullopt;
        }
        for (int j = 0; j < 3; ++j) {
            sum[j] += normal[j];
            apart[j] += r + kSumError * (std::fabs(sum[j]) + apart[j] + r);
        }
        previous = e;
        previousTrusted = trusted;
    }
    for (double& d : apart) d *= 1.001;  // our own rounding of D over up to 2^31 corners

    const std::int32_t axis = GetDominantAxis(sum);
    const double least = (std::fabs(sum[axis]) - apart[axis]) * (1 - kScaledError);
    if (!(least >= kLeastLargest)) return std::nullopt;
    for (std::int32_t other = 0; other < 3; ++other)
        if (other != axis && !(least > (std::fabs(sum[other]) + apart[other]) * (1 + kScaledError) + kSubnormalSlack))
            return std::nullopt;

    const double length = Length(sum);
    const double spread = Length(apart);
    const bool surelyLong = length - spread >= 0.5 + kLengthMargin;
    const bool surelyShort = length + spread <= 0.5 - kLengthMargin;
    if (!surelyLong && !surelyShort) return std::nullopt;
    return SummedNormals{sum, axis};
}

FacingAxis ChooseFacing(std::span<const Vector3> points, const Vector3& unitNormalSum, std::int32_t sumAxis) {
    bool meetsNowhere = false;
    if (IsLongFiniteSum(unitNormalSum) && IsClean(ProjectedRing(points, sumAxis), meetsNowhere))
        return {sumAxis, true, meetsNowhere};
    const std::int32_t areaAxis = NewellAxis(points);
    if (areaAxis != sumAxis && IsClean(ProjectedRing(points, areaAxis), meetsNowhere))
        return {areaAxis, true, meetsNowhere};
    return {sumAxis, false};
}

}  // namespace zan
