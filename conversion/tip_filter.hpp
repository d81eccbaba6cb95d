// Which points the tip test need not ask the host about: those that see the
// tip triangle's corners under an angle sum on one side of the threshold that
// counts as inside, or on the other, whatever the host's rounding.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "contract/host_services.hpp"
#include "conversion/exact_orient.hpp"
#include "conversion/point_index.hpp"

namespace zan {

// Outside or Inside where our own arithmetic decides the host's verdict
// whatever its rounding (the proof is in tip_filter.cpp), else Undecided.
enum class TipVerdict { Outside, Inside, Undecided };

class TipFilter {
public:
    TipFilter(const Vector3& a, const Vector3& b, const Vector3& c);

    // Outside only when p certainly sees the corners under less than 359
    // degrees in all, Inside only when certainly under more.
    TipVerdict Judge(const Vector3& p) const;

    // The sphere's centre and (1.2 R) squared, or zero when the sphere leaves
    // nothing out: every point it does not leave out lies within.
    const Vector3& Centre() const { return centre_; }
    double ReachSquared() const { return reachSquared_; }
    // The axis whose coordinate the corners share when points in their plane
    // are left out by their place in it, or -1.
    std::int32_t SharedAxis() const { return sharedAxis_; }
    // Seen along SharedAxis(), where there is a bound in the plane, its box
    // and lines that hold it, each as a unit inward normal and how far
    // beyond it, from the first corner, the bound reaches (q, an offset from
    // the first corner, lies on the inner side where inward.q >= -beyond),
    // the lines made when asked: a point of that plane within the sphere
    // more than BoundMargin() outside any of them is left out.
    struct BoundSide {
        PlanePoint inward;
        double beyond;
    };
    bool HasBound() const { return hasBound_; }
    const PlaneBox& BoundBox() const { return boundBox_; }
    std::array<BoundSide, 6> BoundSides() const;
    static double BoundMargin();

private:
    void MakeBoundBox();
    // The lens and the bound's lines, made when first asked for: a tip test
    // that meets no point but the corners near enough needs neither.
    void MakeLines() const;
    void KeepEdgesOfNoLength(const double (&length)[3], int turn) const;
    // A corner seen along the shared axis, as an offset from the first.
    PlanePoint Offset(std::size_t corner) const;
    bool BeyondAnEdgeInPlane(const Vector3& p) const;
    TipVerdict JudgeAngleSum(const Vector3& p) const;

    Vector3 a_;
    Vector3 b_;
    Vector3 c_;
    Vector3 centre_{};
    double reachSquared_ = 0.0;
    // The coordinate the corners share, or -1; the corners seen along it, the
    // factors that turn an edge's cross product into the distance to the
    // inner side of its line, and how far beyond a line a point may lie.
    std::int32_t sharedAxis_ = -1;
    PlanePoint plane_[3];
    PlaneBox boundBox_{};
    bool hasBound_ = false;
    mutable bool linesMade_ = false;
    mutable double toInnerDistance_[3] = {};
    mutable double edgeMargin_ = 0.0;
    mutable PlanePoint along_[3] = {};   // the edges' unit directions
    mutable PlanePoint inward_[3] = {};  // and their inward normals
};

}  // namespace zan
