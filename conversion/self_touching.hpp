// Where the outline touches itself: places of one site, and points that lie
// on an edge other than their own two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "conversion/outline_nodes.hpp"
#include "conversion/point_index.hpp"

namespace zan {

struct SelfTouching {
    std::vector<std::int32_t> siteOf;      // per place, its site's first place, which names it
    std::vector<std::int32_t> nextAtSite;  // the site's next place in place order, or kNone
    std::vector<std::uint8_t> touching;    // per place: its site has another, or it lies on another edge
    // Where some places share a site: an index that holds each site once, by
    // its first place (a place alone as itself), so that a query meets a
    // site without visiting its every place.
    std::optional<PointIndex> sites;

    // Whether another place has the same coordinates.
    bool SharesSite(std::size_t place) const {
        return nextAtSite[place] != kNone || siteOf[place] != static_cast<std::int32_t>(place);
    }
    bool Anywhere() const;
};

// Found on the outline as handed in, before any cut.
SelfTouching FindSelfTouching(const OutlinePlaces& places, const PlaceOrder& order, PointIndex& index);
// Of an outline of n places known to meet itself nowhere: each place its own
// site, none touching.
SelfTouching NoSelfTouching(std::size_t n);

}  // namespace zan
