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

Picture Square(std::string title) { return {std::move(title), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {}}; }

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
    Picture thin{title, {{0, 0, 0}, {0.05, 0, 0}, {0.05, 1, 0}, {0, 1, 0}}, {}};
    const std::string svg = SvgPicture(thin);
    EXPECT_GE(Attribute(svg, "width"), 0.6 * 18 * static_cast<double>(title.size()) + 2 * 24);
    EXPECT_THAT(svg, ::testing::Not(HasSubstr("textLength")));

    // Past the widest drawing the title is squeezed into it.
    const std::string squeezed = SvgPicture(Square(std::string(300, 'x')));
    EXPECT_EQ(Attribute(squeezed, "width"), 768);
    EXPECT_EQ(Attribute(squeezed, "textLength"), 720);
}

TEST(SvgPicture, PointsAtOnePlaceShareALabel) {
    Picture picture{"t", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {}};
    const std::string svg = SvgPicture(picture);
    EXPECT_THAT(svg, HasSubstr(">1, 4</text>"));
    EXPECT_THAT(svg, HasSubstr(">2</text>"));
    EXPECT_THAT(svg, HasSubstr(">3, 6</text>"));
    EXPECT_THAT(svg, HasSubstr(">5</text>"));
    std::size_t circles = 0;
    for (std::size_t at = svg.find("<circle"); at != std::string::npos; at = svg.find("<circle", at + 1)) ++circles;
    EXPECT_EQ(circles, 4u);
}

}  // namespace
