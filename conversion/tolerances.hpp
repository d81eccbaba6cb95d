// The thresholds the conversion's arithmetic shares, each written once.
#pragma once

#include <limits>

namespace zan {

// The largest relative rounding error of one operation on doubles, half an
// ulp of 1.0 (2^-53), and the spacing of doubles just above 1.0 (2^-52).
inline constexpr double kUnitRoundoff = 0x1p-53;
inline constexpr double kMachineEpsilon = std::numeric_limits<double>::epsilon();

// The tip test counts a point inside the tip triangle when it sees the three
// corners under more than this many degrees in all.
inline constexpr double kInsideAngleSum = 359.0;

// Coordinates from this on along the tip axis are never fit for a tip, and
// it is the distance a nearest search starts from.
inline constexpr double kSearchStart = 1e31;

// Below this a product's rounding error underflows too, so sums of such
// products are not exact and a bound on their error needs this much more.
inline constexpr double kProductUnderflow = 1e-290;

// Squares between these are trusted: below, they lose digits to underflow;
// above, the host's product of two lengths may overflow.
inline constexpr double kSmallestTrustedSquare = 1e-280;
inline constexpr double kLargestTrustedSquare = 1e300;

// How much wider than the rounding they cover the regions a query looks in
// are, relative to their extent: far beyond the rounding of the distances
// and of the boxes themselves.
inline constexpr double kBoxSlack = 1e-7;

}  // namespace zan
