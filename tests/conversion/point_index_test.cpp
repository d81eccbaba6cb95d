#include "conversion/point_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace zan {
namespace {

std::vector<PlanePoint> Grid() {
    std::vector<PlanePoint> points;
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 40; ++y) points.push_back({static_cast<double>(x), static_cast<double>(y)});
    return points;
}

// A grid of 40 x 40 points: half of it left out, then a few taken back, the
// boxes grown along their paths, then all the rest. What the queries
// find is what a look at every point finds; within a limit, those within it.
TEST(PointIndex, FindsThePointsLeftInAndTakenBack) {
    const std::vector<PlanePoint> points = Grid();
    PointIndex index(points, std::vector<std::uint8_t>(points.size(), 1));
    std::vector<std::uint8_t> in(points.size(), 1);
    const PlaneRegion region{{3.5, 2.5, 30.5, 36.5}};
    const PlanePoint from{10, 10};
    const auto square = [&](std::size_t p) {
        return (points[p].x - from.x) * (points[p].x - from.x) + (points[p].y - from.y) * (points[p].y - from.y);
    };
    const auto expectFound = [&](const char* after) {
        SCOPED_TRACE(after);
        std::vector<std::int32_t> found;
        index.Collect(region, found);
        std::sort(found.begin(), found.end());
        std::vector<std::int32_t> expected;
        for (std::size_t p = 0; p < points.size(); ++p)
            if (in[p] && region.Holds(points[p])) expected.push_back(static_cast<std::int32_t>(p));
        EXPECT_EQ(found, expected);
        for (const double limit : {1e300, 30.0}) {
            SCOPED_TRACE(limit);
            std::vector<std::int32_t> visited;
            const bool whole = index.VisitNearest(
                region, from, [&] { return limit; }, [&](std::int32_t p) { visited.push_back(p); });
            std::sort(visited.begin(), visited.end());
            std::vector<std::int32_t> within;
            std::copy_if(expected.begin(), expected.end(), std::back_inserter(within),
                         [&](std::int32_t p) { return square(static_cast<std::size_t>(p)) <= limit; });
            EXPECT_EQ(visited, within);
            EXPECT_EQ(whole, within == expected);
        }
        // Whether it holds any but the first few, as the tip test asks past its corners.
        for (const std::size_t few : {0, 1, 3}) {
            const std::vector<std::int32_t> others(expected.begin(),
                                                   expected.begin() + static_cast<std::ptrdiff_t>(few));
            EXPECT_EQ(index.HoldsOther(region, others), expected.size() > few) << few << " passed over";
        }
    };
    const auto change = [&](auto&& which, bool keep) {
        for (std::size_t p = 0; p < points.size(); ++p) {
            if (!which(points[p])) continue;
            keep ? index.Restore(static_cast<std::int32_t>(p)) : index.Remove(static_cast<std::int32_t>(p));
            in[p] = keep;
        }
    };
    change([](const PlanePoint& p) { return p.x >= 20; }, false);
    expectFound("half left out");
    change([](const PlanePoint& p) { return p.x == 25 && p.y >= 5 && p.y < 10; }, true);
    expectFound("a few taken back");
    change([](const PlanePoint&) { return true; }, true);
    expectFound("all taken back");
}

// Two clusters of 40 points, far apart, in one region, the limit reaching
// over the near one alone: the far one's range is never opened, and the
// search says it did not hand over all the region holds.
TEST(PointIndex, SaysWhenTheLimitLeftARangeUnopened) {
    std::vector<PlanePoint> points;
    for (const double corner : {0.0, 100.0})
        for (int k = 0; k < 40; ++k) points.push_back({corner + k % 8, corner + k / 8});
    PointIndex index(points, std::vector<std::uint8_t>(points.size(), 1));
    const PlaneRegion region{{-1, -1, 110, 110}};
    std::vector<std::int32_t> visited;
    const bool whole = index.VisitNearest(
        region, {3.5, 2}, [] { return 100.0; }, [&](std::int32_t p) { visited.push_back(p); });
    EXPECT_EQ(visited.size(), 40u);
    EXPECT_FALSE(whole);
}

// A region around a few points of the grid, some passed over: it holds
// another only where one is neither passed over nor left out, and a side
// that cuts the region cuts what it holds.
TEST(PointIndex, HoldsOtherLooksPastThePointsPassedOverAndThoseLeftOut) {
    const std::vector<PlanePoint> points = Grid();
    const auto id = [](int x, int y) { return static_cast<std::int32_t>(40 * x + y); };
    PlaneRegion square{{4.5, 4.5, 6.5, 6.5}};  // (5, 5) to (6, 6)
    PlaneRegion cut = square;                  // without (6, 6), beyond x + y = 11.5
    cut.sides[cut.sideCount++] = {{5.75, 5.75}, {-std::sqrt(0.5), -std::sqrt(0.5)}, 0.0};
    struct Case {
        const char* what;
        const PlaneRegion& region;
        std::vector<std::int32_t> passed;
        std::vector<std::int32_t> out;
        bool holds;
    };
    const std::vector<Case> cases{
        {"all four passed over", square, {id(5, 5), id(5, 6), id(6, 5), id(6, 6)}, {}, false},
        {"one of four left", square, {id(5, 5), id(5, 6), id(6, 6)}, {}, true},
        {"the one left is out", square, {id(5, 5), id(5, 6), id(6, 6)}, {id(6, 5)}, false},
        {"the others out", square, {id(6, 6)}, {id(5, 5), id(5, 6), id(6, 5)}, false},
        {"one beyond the side", cut, {id(5, 5), id(5, 6), id(6, 5)}, {}, false},
        {"none passed over", cut, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointIndex index(points, std::vector<std::uint8_t>(points.size(), 1));
        for (const std::int32_t p : c.out) index.Remove(p);
        EXPECT_EQ(index.HoldsOther(c.region, c.passed), c.holds);
        // Taken back, those left out count again.
        for (const std::int32_t p : c.out) index.Restore(p);
        EXPECT_EQ(index.HoldsOther(c.region, c.passed), c.holds || !c.out.empty());
    }
}

// Points left out and taken back before the first query, and edge boxes
// grown then: the index answers as one queried from the start, in the same
// order.
TEST(PointIndex, ChangesBeforeTheFirstQueryAnswerAsAfterIt) {
    std::vector<PlanePoint> points;
    for (int k = 0; k < 400; ++k) points.push_back({static_cast<double>((k * 37) % 101), static_cast<double>(k % 23)});
    const std::vector<std::uint8_t> placed(points.size(), 1);
    PointIndex fresh(points, placed);
    PointIndex queried(points, placed);
    std::vector<std::int32_t> ignored;
    queried.Collect(PlaneBox{0, 0, 0, 0}, ignored);
    for (PointIndex* index : {&fresh, &queried}) {
        // Those at the right, a few taken back: boxes made after this would be narrower.
        for (std::int32_t p = 0; p < 400; ++p)
            if (points[static_cast<std::size_t>(p)].x >= 90) index->Remove(p);
        for (std::int32_t p = 0; p < 400; p += 7) index->Restore(p);
        index->GrowEdgeBox(5, {200, 200, 210, 210});
    }
    const auto answers = [&](PointIndex& index) {
        std::vector<std::int32_t> found;
        index.CollectEdges({205, 205, 206, 206}, found);
        index.Collect(PlaneRegion{{10, 2, 60, 20}}, found);
        const bool whole = index.VisitNearest(
            PlaneRegion{{0, 0, 101, 23}}, {97, 11}, [] { return 400.0; }, [&](std::int32_t p) { found.push_back(p); });
        found.push_back(whole);
        return found;
    };
    EXPECT_EQ(answers(fresh), answers(queried));
}

// Edge boxes grown on points of the grid in turn, each wider than what its
// range held before on one side only, or inside what a range above held
// already: every point whose boxes meet a query is among those found, and a
// query beyond them all finds nothing.
TEST(PointIndex, EdgeBoxesHoldEveryBoxGrownOnTheirPoints) {
    const std::vector<PlanePoint> points = Grid();
    const auto at = [](int x, int y) { return static_cast<std::int32_t>(x * 40 + y); };
    struct Grown {
        std::int32_t point;
        PlaneBox box;
    };
    struct Case {
        const char* name;
        std::vector<Grown> grown;
        std::vector<PlaneBox> queries;
    };
    const Case cases[] = {
        {"one point, then past its box's far corner",
         {{at(3, 3), {-10, -10, 3, 3}}, {at(3, 3), {3, 3, 100, 100}}},
         {{90, 90, 91, 91}, {-9, -9, -8, -8}, {150, 150, 151, 151}}},
        {"one point, then past its box's near corner",
         {{at(30, 30), {30, 30, 100, 100}}, {at(30, 30), {-10, -10, 30, 30}}},
         {{-9, -9, -8, -8}, {95, 95, 96, 96}, {-20, -20, -11, 100}}},
        {"wider on one side at a time",
         {{at(20, 20), {20, 20, 21, 21}},
          {at(20, 20), {-50, 20, 21, 21}},
          {at(20, 20), {-50, -60, 21, 21}},
          {at(20, 20), {-50, -60, 70, 21}},
          {at(20, 20), {-50, -60, 70, 80}}},
         {{-45, 0, -44, 1}, {0, -55, 1, -54}, {65, 0, 66, 1}, {0, 75, 1, 76}, {-49, -59, -48, -58}}},
        {"a far point first, then others inside its box",
         {{at(0, 0), {-100, -100, 200, 200}},
          {at(39, 39), {39, 39, 40, 40}},
          {at(10, 25), {10, 25, 11, 26}},
          {at(25, 10), {25, 10, 26, 10}}},
         {{39.5, 39.5, 39.6, 39.6}, {10.5, 25.5, 10.6, 25.6}, {25.5, 10, 25.6, 10}, {-90, 150, -89, 151}}},
        {"two points of a leaf, the second inside the first's box",
         {{at(5, 5), {0, 0, 10, 10}}, {at(5, 6), {5, 6, 6, 7}}},
         {{5.5, 6.5, 5.6, 6.6}, {0.5, 0.5, 0.6, 0.6}, {50, 50, 51, 51}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointIndex index(points, std::vector<std::uint8_t>(points.size(), 1));
        for (const Grown& g : c.grown) index.GrowEdgeBox(g.point, g.box);
        for (const PlaneBox& query : c.queries) {
            SCOPED_TRACE(testing::Message()
                         << "query " << query.minX << " " << query.minY << " " << query.maxX << " " << query.maxY);
            std::vector<std::int32_t> found;
            index.CollectEdges(query, found);
            PlaneBox all = c.grown.front().box;
            for (const Grown& g : c.grown) {
                all.Grow(g.box);
                if (g.box.Meets(query)) {
                    EXPECT_NE(std::find(found.begin(), found.end(), g.point), found.end()) << "point " << g.point;
                }
            }
            if (!all.Meets(query)) {
                EXPECT_EQ(found, std::vector<std::int32_t>{});
            }
        }
    }
}

// The grid, points left out in steps, built before them or after, some
// taken back: every range a search opens has its box drawn tight around
// the points still in it, a point of them on each side, so that a search
// where many points went opens no range that holds none; and a box around
// one point finds it while it is in.
TEST(PointIndex, BoxesShrinkToThePointsLeftIn) {
    const std::vector<PlanePoint> points = Grid();
    struct Step {
        const char* name;
        bool (*leaveOut)(const PlanePoint&);
        bool (*takeBack)(const PlanePoint&);
    };
    const Step steps[] = {
        {"the right half", [](const PlanePoint& p) { return p.x >= 20; }, [](const PlanePoint&) { return false; }},
        {"the top rows, a column back", [](const PlanePoint& p) { return p.y >= 30; },
         [](const PlanePoint& p) { return p.x == 25 && p.y < 35; }},
        {"all but a diagonal", [](const PlanePoint& p) { return p.x != p.y; }, [](const PlanePoint&) { return false; }},
        {"the diagonal's ends", [](const PlanePoint& p) { return p.x < 3 || p.x > 36; },
         [](const PlanePoint& p) { return p.x == 39 && p.y == 0; }},
    };
    for (const bool builtFirst : {true, false}) {
        PointIndex index(points, std::vector<std::uint8_t>(points.size(), 1));
        std::vector<std::uint8_t> in(points.size(), 1);
        std::vector<std::int32_t> ignored;
        if (builtFirst) index.Collect(PlaneBox{0, 0, 0, 0}, ignored);
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.name) + (builtFirst ? ", built first" : ", built after"));
            for (std::size_t p = 0; p < points.size(); ++p) {
                if (step.leaveOut(points[p])) {
                    index.Remove(static_cast<std::int32_t>(p));
                    in[p] = 0;
                }
                if (step.takeBack(points[p])) {
                    index.Restore(static_cast<std::int32_t>(p));
                    in[p] = 1;
                }
            }
            std::size_t opened = 0;
            index.VisitOpen(
                PlaneRegion{{-1, -1, 41, 41}},
                [&](const PlaneBox& box) {
                    ++opened;
                    bool sides[4] = {};
                    for (std::size_t p = 0; p < points.size(); ++p) {
                        const PlanePoint& q = points[p];
                        if (!in[p] || q.x < box.minX || q.x > box.maxX || q.y < box.minY || q.y > box.maxY) continue;
                        sides[0] |= q.x == box.minX;
                        sides[1] |= q.x == box.maxX;
                        sides[2] |= q.y == box.minY;
                        sides[3] |= q.y == box.maxY;
                    }
                    EXPECT_TRUE(sides[0] && sides[1] && sides[2] && sides[3])
                        << "box " << box.minX << " " << box.minY << " " << box.maxX << " " << box.maxY;
                    return true;
                },
                [](std::int32_t) {});
            EXPECT_GT(opened, 0u);
            // Tight, and still holding each point left in.
            for (std::size_t p = 0; p < points.size(); ++p) {
                std::vector<std::int32_t> found;
                index.Collect(PlaneBox{points[p].x, points[p].y, points[p].x, points[p].y}, found);
                EXPECT_EQ(found,
                          in[p] ? std::vector<std::int32_t>{static_cast<std::int32_t>(p)} : std::vector<std::int32_t>{})
                    << "point " << p;
            }
        }
    }
}

// A row of 41 points, all but the middle one left out after the tree is
// built: the root's own point, which its halves' boxes do not hold, is
// still found.
TEST(PointIndex, ARangesOwnPointKeepsItsBoxWhenAllElseGoes) {
    std::vector<PlanePoint> points;
    for (int x = 0; x <= 40; ++x) points.push_back({static_cast<double>(x), 0});
    PointIndex index(points, std::vector<std::uint8_t>(points.size(), 1));
    std::vector<std::int32_t> found;
    index.Collect(PlaneBox{0, 0, 0, 0}, found);
    found.clear();
    for (std::int32_t p = 0; p <= 40; ++p)
        if (p != 20) index.Remove(p);
    index.Collect(PlaneBox{19.5, -1, 20.5, 1}, found);
    EXPECT_EQ(found, std::vector<std::int32_t>{20});
}

// A row or a column of 41 points and one point beyond it on one side, off
// the others' ends, left out after the tree is built: the whole tree's box
// shrinks back to the row's, on whichever side the point was; taken back,
// it grows on that side again and the point is found.
TEST(PointIndex, APointOnOneSideOnlyShrinksAndGrowsThatSide) {
    struct Case {
        bool row;
        PlanePoint beyond;
    };
    for (const Case& c :
         {Case{true, {20.5, 5}}, Case{true, {20.5, -5}}, Case{false, {5, 20.5}}, Case{false, {-5, 20.5}}}) {
        SCOPED_TRACE(testing::Message() << "beyond at " << c.beyond.x << " " << c.beyond.y);
        std::vector<PlanePoint> points;
        for (int k = 0; k <= 40; ++k)
            points.push_back(c.row ? PlanePoint{static_cast<double>(k), 0} : PlanePoint{0, static_cast<double>(k)});
        points.push_back(c.beyond);
        PointIndex index(points, std::vector<std::uint8_t>(points.size(), 1));
        std::vector<std::int32_t> found;
        index.Collect(PlaneBox{0, 0, 0, 0}, found);
        const auto expectWhole = [&](const PlaneBox& expected) {
            std::vector<PlaneBox> opened;
            index.VisitOpen(
                PlaneRegion{{-10, -10, 50, 50}},
                [&](const PlaneBox& box) {
                    opened.push_back(box);
                    return true;
                },
                [](std::int32_t) {});
            ASSERT_FALSE(opened.empty());
            const PlaneBox& whole = opened.front();
            EXPECT_EQ(whole.minX, expected.minX);
            EXPECT_EQ(whole.minY, expected.minY);
            EXPECT_EQ(whole.maxX, expected.maxX);
            EXPECT_EQ(whole.maxY, expected.maxY);
        };
        PlaneBox line{0, 0, c.row ? 40.0 : 0.0, c.row ? 0.0 : 40.0};
        index.Remove(41);
        expectWhole(line);
        index.Restore(41);
        line.Grow({c.beyond.x, c.beyond.y, c.beyond.x, c.beyond.y});
        expectWhole(line);
        found.clear();
        index.Collect(PlaneBox{c.beyond.x, c.beyond.y, c.beyond.x, c.beyond.y}, found);
        EXPECT_EQ(found, std::vector<std::int32_t>{41});
    }
}

// The grid again, a corner of it left out. A best-first search for the
// point of the region farthest along (1, 2), ranges shut once they hold none
// as far as the farthest found, finds it. With no range shut either search
// hands over what Collect finds; the depth-first one, ranges shut where all
// their points lie at x >= 20, all of those at x < 20 still.
TEST(PointIndex, SearchesThatShutRangesFindWhatTheyMayHold) {
    const std::vector<PlanePoint> points = Grid();
    PointIndex index(points, std::vector<std::uint8_t>(points.size(), 1));
    std::vector<std::int32_t> held;
    for (std::size_t p = 0; p < points.size(); ++p)
        if (points[p].x + points[p].y > 60) index.Remove(static_cast<std::int32_t>(p));
    const PlaneRegion region{{3.5, 2.5, 30.5, 36.5}};
    index.Collect(region, held);
    std::sort(held.begin(), held.end());
    const auto at = [&](std::int32_t p) { return points[static_cast<std::size_t>(p)]; };
    const auto along = [](double x, double y) { return x + 2 * y; };
    const auto farthestCorner = [&](const PlaneBox& box) { return along(box.maxX, box.maxY); };

    double best = -1;
    std::int32_t found = -1;
    index.VisitBest(
        region, [&](const PlaneBox& box) { return -farthestCorner(box); },
        [&](const PlaneBox& box) { return farthestCorner(box) >= best; },
        [&](std::int32_t p) {
            if (along(at(p).x, at(p).y) > best) {
                best = along(at(p).x, at(p).y);
                found = p;
            }
        });
    const auto farthest = std::max_element(held.begin(), held.end(), [&](std::int32_t p, std::int32_t q) {
        return along(at(p).x, at(p).y) < along(at(q).x, at(q).y);
    });
    EXPECT_EQ(found, *farthest);

    const auto always = [](const PlaneBox&) { return true; };
    for (const bool bestFirst : {true, false}) {
        SCOPED_TRACE(bestFirst ? "best first" : "depth first");
        std::vector<std::int32_t> visited;
        const auto visit = [&](std::int32_t p) { visited.push_back(p); };
        if (bestFirst)
            index.VisitBest(
                region, [](const PlaneBox&) { return 0; }, always, visit);
        else
            index.VisitOpen(region, always, visit);
        std::sort(visited.begin(), visited.end());
        EXPECT_EQ(visited, held);
    }

    std::vector<std::int32_t> visited;
    index.VisitOpen(
        region, [](const PlaneBox& box) { return box.minX < 20; }, [&](std::int32_t p) { visited.push_back(p); });
    std::sort(visited.begin(), visited.end());
    std::vector<std::int32_t> belowTwenty;
    std::copy_if(held.begin(), held.end(), std::back_inserter(belowTwenty),
                 [&](std::int32_t p) { return at(p).x < 20; });
    EXPECT_TRUE(std::includes(visited.begin(), visited.end(), belowTwenty.begin(), belowTwenty.end()));
    EXPECT_TRUE(std::includes(held.begin(), held.end(), visited.begin(), visited.end()));
}

}  // namespace
}  // namespace zan
