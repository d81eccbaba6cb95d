// The conversion's picture: valid XML whatever the names, a title that fits,
// labels that do not cover each other.
#include <regex>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tools/cli/svg_picture.hpp"

namespace {

using ::testing::HasSubstr;
using meshpatch::Picture;
using meshpatch::SvgPicture;

Picture Square(std::string title) {
    Picture picture;
    picture.Title = std::move(title);
    picture.Outline = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    return picture;
}

double Attribute(const std::string& svg, const std::string& name) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(svg, match, std::regex(" " + name + "=\"([0-9.]+)\""))) << name;
    return std::stod(match[1]);
}

TEST(SvgPicture, TitleIsValidXmlWhateverItHolds) {
    const struct {
        std::string title;
        std::string written;
    } cases[] = {
        {"a\x1b[2Jb\r\nc\t", "a\\x1B[2Jb\\r\\nc\\t"},  // escaped as in file errors
        {std::string("nul\0", 4), "nul\\x00"},
        {"<&>\"", "&lt;&amp;&gt;\\&quot;"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},  // UTF-8 stays
        {"\xFF\xC0\x80 \xE2\x82", "\\xFF\\xC0\\x80 \\xE2\\x82"},   // no UTF-8: escaped
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                       // a surrogate
    };
    for (const auto& c : cases)
        EXPECT_THAT(SvgPicture(Square(c.title)), HasSubstr("<title>" + c.written + "</title>")) << c.written;
}

TEST(SvgPicture, TitleFitsANarrowPicture) {
    const std::string title = "a rather long track name: 4 points, 2 triangles, 4 polygons";
    Picture thin = Square(title);
    thin.Outline = {{0, 0, 0}, {0.05, 0, 0}, {0.05, 1, 0}, {0, 1, 0}};
    const std::string svg = SvgPicture(thin);
    EXPECT_GE(Attribute(svg, "width"), 0.6 * 18 * static_cast<double>(title.size()) + 2 * 24);
    EXPECT_THAT(svg, ::testing::Not(HasSubstr("textLength")));

    // Past the widest drawing the title is squeezed into it.
    const std::string squeezed = SvgPicture(Square(std::string(300, 'x')));
    EXPECT_EQ(Attribute(squeezed, "width"), 768);
    EXPECT_EQ(Attribute(squeezed, "textLength"), 720);
}

TEST(SvgPicture, PointsAtOnePlaceShareALabel) {
    Picture picture = Square("t");
    picture.Outline = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const std::string svg = SvgPicture(picture);
    EXPECT_THAT(svg, HasSubstr(">1, 4</text>"));
    EXPECT_THAT(svg, HasSubstr(">2</text>"));
    EXPECT_THAT(svg, HasSubstr(">3, 6</text>"));
    EXPECT_THAT(svg, HasSubstr(">5</text>"));
    std::size_t circles = 0;
    for (std::size_t at = svg.find("<circle"); at != std::string::npos; at = svg.find("<circle", at + 1)) ++circles;
    EXPECT_EQ(circles, 4u);
}

// Strokes keep their width when zoomed, a width from the outline's parts:
// a comb's teeth stay apart where a square's edges are drawn thick.
TEST(SvgPicture, StrokesAreNarrowerThanTheOutlinesParts) {
    const auto outlineWidth = [](const Picture& picture) {
        const std::string svg = SvgPicture(picture);
        std::smatch match;
        EXPECT_TRUE(std::regex_search(svg, match,
                                      std::regex("fill=\"none\" stroke=\"#c0392b\" stroke-width=\"([0-9.]+)\" "
                                                 "stroke-linejoin=\"round\" vector-effect=\"non-scaling-stroke\"")));
        return match.empty() ? 0.0 : std::stod(match[1]);
    };
    EXPECT_EQ(outlineWidth(Square("square")), 2.5);
    Picture comb = Square("comb");
    comb.Outline.clear();
    for (int tooth = 0; tooth < 250; ++tooth) {  // 1000 points: teeth 1 wide and 1 apart, 100 long
        comb.Outline.push_back({2.0 * tooth, 0, 0});
        comb.Outline.push_back({2.0 * tooth, 100, 0});
        comb.Outline.push_back({2.0 * tooth + 1, 100, 0});
        comb.Outline.push_back({2.0 * tooth + 1, 0, 0});
    }
    // 720 pixels over 500 units: teeth of 1.44 pixels.
    EXPECT_LT(outlineWidth(comb), 1.44 / 2);
}

TEST(SvgPicture, CrossingIsMarkedWithItsEdges) {
    Picture bowTie = Square("bow tie");
    bowTie.Outline = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}};
    bowTie.Crossing = zan::EdgeCrossing{0, 2};
    const std::string svg = SvgPicture(bowTie);
    EXPECT_THAT(svg, HasSubstr(">edge 1-2 crosses edge 3-4</text>"));
    // The ring at the middle of the square drawing, where the edges cross.
    const double middle = 24 + 360.0;
    EXPECT_THAT(svg, HasSubstr("<circle cx=\"" + std::to_string(middle).substr(0, 6) + "\""));
    EXPECT_THAT(SvgPicture(Square("square")), ::testing::Not(HasSubstr("crosses")));
}

// Out of the view's plane, a flat outline is tilted; only a bent one is not flat.
TEST(SvgPicture, TiltedOrNotFlat) {
    Picture tilted = Square("tilted");
    tilted.Outline = {{0, 0, 0}, {4, 0, 3}, {4, 5, 3}, {0, 5, 0}};  // the plane 3x = 4z
    EXPECT_THAT(SvgPicture(tilted), HasSubstr("seen along Z: X right, Y up; tilted: Z from 0 to 3</text>"));
    Picture bent = tilted;
    bent.Outline[3][2] = 0.5;
    EXPECT_THAT(SvgPicture(bent), HasSubstr("seen along Z: X right, Y up; not flat: Z from 0 to 3</text>"));
    EXPECT_THAT(SvgPicture(Square("flat")), HasSubstr("seen along Z: X right, Y up</text>"));
}

}  // namespace
