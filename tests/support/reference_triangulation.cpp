/*
 * Triangulates an outline by plain recursion: it picks a tip, looks for the point nearest to it
 * inside the triangle it forms with its two neighbours, and either cuts that triangle off or
 * splits the outline along the diagonal to the point. The checks setting decides whether the point
 * found is taken as it is or first put to tests that walk the whole ring. Outlines are lists of
 * point numbers from 1, so points that coincide stay distinct. Triangles are collected in the
 * order they are made.
 */
#include "tests/support/reference_triangulation.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "tests/support/whole_ring_checks.hpp"

namespace zan::testing {

namespace {

// Holds references to the points and the host, so it must not outlive either.
class Model {
public:
    Model(const std::vector<Vector3>& points, std::int32_t axis, HostServices& arithmetic, Checks checks,
          SkippedPoint skipped)
        : points_(points), axis_(axis), u_(axis == 0 ? 1 : 0), host_(arithmetic), checks_(checks),
          skipped_(std::move(skipped)) {}

    // Takes its own copy, which it cuts up. An outline of n points gives n - 2 triangles, and
    // fewer than three points give none; each ear cut adds a level of recursion.
    void Triangulate(std::vector<std::int32_t> outline) {
        if (outline.size() < 3) return;
        if (outline.size() == 3) {
            triangles.push_back({outline[0], outline[1], outline[2]});
            return;
        }
        const std::size_t n = outline.size();
        const std::size_t ia = Tip(outline);
        const std::int32_t a = outline[ia];
        // Adding n before taking the remainder keeps the unsigned index from wrapping below zero
        // when the tip comes first.
        const std::int32_t b = outline[(ia + n - 1) % n];
        const std::int32_t c = outline[(ia + 1) % n];
        std::int32_t w = NearestInside(a, b, c, outline);
        // Runs even when no point was found (w is -1), as the full checks may still name one; the
        // split check below only judges a point already found.
        if (checks_ == Checks::Every) w = AllChecksSplitPoint(outline, {ia, (ia + n - 1) % n, (ia + 1) % n}, w);
        if (w >= 0 && checks_ == Checks::SplitCheck) w = CheckedSplit(outline, {ia, (ia + n - 1) % n, (ia + 1) % n}, w);
        if (w < 0) {
            // Previous point, tip, next point: the corners keep the outline's direction.
            triangles.push_back({b, a, c});
            outline.erase(outline.begin() + static_cast<std::ptrdiff_t>(ia));
            Triangulate(std::move(outline));
            return;
        }
        // w and the points after it up to the tip go into the part split off.
        std::vector<std::int32_t> part{w};
        std::vector<bool> moved(n, false);
        const std::size_t iw = static_cast<std::size_t>(std::find(outline.begin(), outline.end(), w) - outline.begin());
        // For outline 1 to 6 with tip 1 and w = 4, this moves 5 and 6: the part is 4, 5, 6, 1 and
        // the rest 1, 2, 3, 4. Both keep w and the tip, the ends of the diagonal.
        for (std::size_t k = (iw + 1) % n; k != ia; k = (k + 1) % n) {
            part.push_back(outline[k]);
            moved[k] = true;
        }
        part.push_back(a);
        std::vector<std::int32_t> rest;
        for (std::size_t k = 0; k < n; ++k)
            if (!moved[k]) rest.push_back(outline[k]);
        // The larger piece goes first, and on a tie the part split off; this fixes the order of
        // the triangles.
        if (rest.size() > part.size()) {
            Triangulate(std::move(rest));
            Triangulate(std::move(part));
        } else {
            Triangulate(std::move(part));
            Triangulate(std::move(rest));
        }
    }

    std::vector<PointTriangle> triangles;

private:
    const Vector3& At(std::int32_t number) const { return points_[static_cast<std::size_t>(number - 1)]; }

    // The position of the point lowest along u_, the first of them on a tie. Coordinates of 1e31
    // and up, or NaN, never qualify; if none does, the full checks throw and the other modes fall
    // back to position 0.
    std::size_t Tip(const std::vector<std::int32_t>& outline) const {
        double best = 1e31;
        std::size_t tip = outline.size();
        for (std::size_t k = 0; k < outline.size(); ++k)
            if (At(outline[k])[static_cast<std::size_t>(u_)] < best) {
                best = At(outline[k])[static_cast<std::size_t>(u_)];
                tip = k;
            }
        if (tip < outline.size()) return tip;
        if (checks_ == Checks::Every) throw std::domain_error("no point fit for a tip");
        return 0;
    }

    // The diagonal to w when it lies inside the outline, else to the tip
    // triangle's deepest point; with neither the tip is an ear.
    std::int32_t CheckedSplit(const std::vector<std::int32_t>& outline, const TipCorner& tip, std::int32_t w) const {
        const std::vector<PlanePoint> ring = Ring(outline);
        const auto iw = static_cast<std::size_t>(std::find(outline.begin(), outline.end(), w) - outline.begin());
        if (IsDiagonalInside(ring, tip, iw)) return w;
        return Deepest(outline, ring, tip);
    }

    // Every check on the outline seen along the axis, each walking the whole ring.
    std::int32_t AllChecksSplitPoint(const std::vector<std::int32_t>& outline, const TipCorner& tip,
                                     std::int32_t w) const {
        // Taken from the full set of points rather than the current outline, so one result serves
        // every level of the recursion and is looked up by point number less one.
        if (!touching_) touching_ = WhereTheRingTouches(points_);
        SubOutline sub;
        // The four lists run parallel to the outline, so the position the checks return leads
        // straight back to a point number.
        for (const std::int32_t d : outline) {
            const auto k = static_cast<std::size_t>(d - 1);
            sub.space.push_back(At(d));
            sub.ring.push_back(DropAxis(At(d), axis_));
            sub.sites.push_back(touching_->sites[k]);
            sub.touching.push_back(touching_->touching[k]);
        }
        std::optional<std::size_t> iw;
        if (w >= 0) iw = static_cast<std::size_t>(std::find(outline.begin(), outline.end(), w) - outline.begin());
        const auto split = CheckedSplitPoint(sub, tip, iw);
        return split ? outline[*split] : -1;
    }

    std::vector<PlanePoint> Ring(const std::vector<std::int32_t>& outline) const {
        std::vector<PlanePoint> ring;
        for (const std::int32_t d : outline) ring.push_back(DropAxis(At(d), axis_));
        return ring;
    }

    static std::int32_t Deepest(const std::vector<std::int32_t>& outline, const std::vector<PlanePoint>& ring,
                                const TipCorner& tip) {
        const auto deepest = DeepestPointInTip(ring, tip);
        return deepest ? outline[*deepest] : -1;
    }

    // From a point inside the triangle its corners are seen at angles adding up to 360 degrees, as
    // 120 three times from the centre of an equilateral one; from a point well outside they add up
    // to less.
    std::int32_t NearestInside(std::int32_t a, std::int32_t b, std::int32_t c,
                               const std::vector<std::int32_t>& outline) {
        double best = 1e31;
        std::int32_t nearest = -1;
        for (const std::int32_t d : outline) {
            // Compares numbers, not places: another point lying exactly on a corner is still
            // examined.
            if (d == a || d == b || d == c) continue;
            // An empty function skips nothing.
            if (skipped_ && skipped_(At(a), At(b), At(c), At(d))) continue;
            Vector3 toA{}, toB{}, toC{};
            host_.GetVectorBetweenPoints(At(d), At(a), toA);
            host_.GetVectorBetweenPoints(At(d), At(b), toB);
            host_.GetVectorBetweenPoints(At(d), At(c), toC);
            const double g1 = host_.GetAngleBetweenVectors(toA, toB);
            const double g2 = host_.GetAngleBetweenVectors(toB, toC);
            const double g3 = host_.GetAngleBetweenVectors(toC, toA);
            // Rounding depends on the order of the additions, so reordering them could tip a sum
            // close to the limit the other way.
            if (g2 + g1 + g3 > 359.0) {
                const double dist = host_.GetDistanceBetweenPoints(At(a), At(d));
                // Strictly less, so of equally near points the first in the outline wins.
                if (dist < best) {
                    best = dist;
                    nearest = d;
                }
            }
        }
        return nearest;
    }

    const std::vector<Vector3>& points_;
    std::int32_t axis_;
    // The coordinate a tip is lowest in: 1 when the axis is 0, otherwise 0, so never the axis
    // itself.
    std::int32_t u_;
    HostServices& host_;
    Checks checks_;
    SkippedPoint skipped_;
    mutable std::optional<RingTouching> touching_;  // worked out once, when first needed
};

}  // namespace

std::vector<PointTriangle> ReferenceTriangulation(const std::vector<Vector3>& points, std::int32_t axis,
                                                  HostServices& arithmetic, Checks checks,
                                                  const SkippedPoint& skipped) {
    Model model(points, axis, arithmetic, checks, skipped);
    std::vector<std::int32_t> outline(points.size());
    std::iota(outline.begin(), outline.end(), 1);
    model.Triangulate(std::move(outline));
    // A member of a local is not moved from implicitly; without std::move the list would be
    // copied.
    return std::move(model.triangles);
}

}  // namespace zan::testing
