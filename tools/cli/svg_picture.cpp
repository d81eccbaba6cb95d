#include "tools/cli/svg_picture.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "conversion/exact_orient.hpp"
#include "conversion/facing_axis.hpp"
#include "host/files/file_error.hpp"
#include "host/framework/reference_host.hpp"

namespace meshpatch {

namespace {

constexpr std::size_t kMostNumberedPoints = 50;
constexpr double kDrawingSize = 720.0;  // the longer side of the drawing, in pixels
constexpr double kMargin = 24.0;
constexpr double kHeaderHeight = 52.0;
constexpr double kTitleSize = 18.0;
constexpr double kAxesSize = 12.0;
constexpr double kLabelSize = 13.0;
// A longer title is squeezed into the width the widest drawing has.
constexpr double kMostTextWidth = kDrawingSize;

// About how wide a line of sans-serif text is drawn: the average glyph is
// some 0.6 of the font size.
double TextWidth(std::string_view text, double fontSize) {
    std::size_t characters = 0;
    for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return 0.6 * fontSize * static_cast<double>(characters);
}

zan::Vector3 Minus(const zan::Vector3& a, const zan::Vector3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const zan::Vector3& a, const zan::Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
zan::Vector3 Cross(const zan::Vector3& a, const zan::Vector3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Whether one plane holds the outline, to a millionth of its size: the plane
// through its first point, the point farthest from that and the point
// farthest from the line through both (points on one line lie in a plane).
bool IsFlat(const std::vector<zan::Vector3>& outline) {
    const zan::Vector3& first = outline.front();
    const auto farthest = [&](const auto& distance) {
        return *std::max_element(outline.begin(), outline.end(),
                                 [&](const auto& p, const auto& q) { return distance(p) < distance(q); });
    };
    const zan::Vector3 along = Minus(farthest([&](const auto& p) { return Dot(Minus(p, first), Minus(p, first)); }),
                                     first);
    const double size = std::sqrt(Dot(along, along));
    if (!(size > 0.0) || !std::isfinite(size)) return true;
    const auto fromLine = [&](const zan::Vector3& p) {
        const zan::Vector3 off = Cross(along, Minus(p, first));
        return Dot(off, off);
    };
    const zan::Vector3 normal = Cross(along, Minus(farthest(fromLine), first));
    const double length = std::sqrt(Dot(normal, normal));
    if (!(length > 0.0)) return true;
    return std::all_of(outline.begin(), outline.end(), [&](const zan::Vector3& p) {
        return std::fabs(Dot(normal, Minus(p, first))) / length <= 1e-6 * size;
    });
}

// Which world axes run right and up in the plane that drops `axis`, and how
// far the outline reaches along the dropped one when it is not in that plane:
// tilted when a plane holds it, not flat when none does.
std::string PlaneAxes(std::int32_t axis, const std::vector<zan::Vector3>& outline) {
    static constexpr const char* kViews[] = {"seen along X: Y right, Z up", "seen along Y: Z right, X up",
                                             "seen along Z: X right, Y up"};
    std::string text = kViews[axis];
    if (outline.empty()) return text;
    const auto [low, high] = std::minmax_element(outline.begin(), outline.end(),
                                                 [axis](const auto& p, const auto& q) { return p[axis] < q[axis]; });
    if ((*low)[axis] < (*high)[axis]) {
        char depth[96];
        std::snprintf(depth, sizeof depth, "; %s: %c from %g to %g", IsFlat(outline) ? "tilted" : "not flat",
                      "XYZ"[axis], (*low)[axis], (*high)[axis]);
        text += depth;
    }
    return text;
}

// Text as XML takes it: control characters and bytes that are no part of
// UTF-8 escaped as in file errors (XML has no way to hold most of them),
// markup as entities.
std::string XmlText(std::string_view raw) {
    std::string out;
    for (const char c : host::Escaped(raw)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Two decimals, as printf's "%.2f" writes them, without its cost a number:
// a picture of 10^6 triangles has some 10^7 of them.
void AppendNumber(std::string& out, double value) {
    char text[320];  // room for the largest double's digits
    out.append(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr);
}

std::string Number(double value) {
    std::string text;
    AppendNumber(text, value);
    return text;
}

// Maps the plane's points into the drawing: fitted, with the y axis turned up.
class Frame {
public:
    // At least `leastWidth` wide, for the text above the drawing.
    Frame(const std::vector<zan::PlanePoint>& points, double leastWidth) {
        for (const auto& p : points) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            minX_ = std::min(minX_, p.x), maxX_ = std::max(maxX_, p.x);
            minY_ = std::min(minY_, p.y), maxY_ = std::max(maxY_, p.y);
        }
        if (minX_ > maxX_) minX_ = maxX_ = minY_ = maxY_ = 0.0;
        const double extent = std::max(maxX_ - minX_, maxY_ - minY_);
        scale_ = extent > 0.0 && std::isfinite(extent) ? kDrawingSize / extent : 1.0;
        width_ = std::max(leastWidth, (maxX_ - minX_) * scale_ + 2 * kMargin);
        height_ = (maxY_ - minY_) * scale_ + 2 * kMargin + kHeaderHeight;
        left_ = (width_ - (maxX_ - minX_) * scale_) / 2;
    }
    double Width() const { return width_; }
    double Height() const { return height_; }
    void AppendAt(std::string& out, const zan::PlanePoint& p) const {
        AppendNumber(out, X(p));
        out += ',';
        AppendNumber(out, Y(p));
    }
    std::string At(const zan::PlanePoint& p) const {
        std::string text;
        AppendAt(text, p);
        return text;
    }
    double X(const zan::PlanePoint& p) const { return left_ + (p.x - minX_) * scale_; }
    double Y(const zan::PlanePoint& p) const { return kHeaderHeight + kMargin + (maxY_ - p.y) * scale_; }

private:
    double minX_ = std::numeric_limits<double>::infinity(), maxX_ = -minX_;
    double minY_ = minX_, maxY_ = -minX_;
    double scale_ = 1.0, width_ = 0.0, height_ = 0.0, left_ = 0.0;
};

void AppendPointList(std::string& out, const Frame& frame, std::span<const zan::PlanePoint> points) {
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (k > 0) out += ' ';
        frame.AppendAt(out, points[k]);
    }
}

// Twice the area over the perimeter, in the drawing's pixels: about how wide
// the outline's parts are (a comb's teeth, a star's spikes), from the area
// its triangles cover, or its own where it has none.
double PartWidth(const Frame& frame, const std::vector<zan::PlanePoint>& outline,
                 const std::vector<std::array<zan::PlanePoint, 3>>& triangles) {
    const auto drawn = [&](const zan::PlanePoint& p) { return zan::PlanePoint{frame.X(p), frame.Y(p)}; };
    const auto doubleArea = [](const zan::PlanePoint& a, const zan::PlanePoint& b, const zan::PlanePoint& c) {
        return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    };
    double area = 0.0, perimeter = 0.0, ring = 0.0;
    for (const auto& t : triangles) area += std::fabs(doubleArea(drawn(t[0]), drawn(t[1]), drawn(t[2]))) / 2;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const zan::PlanePoint a = drawn(outline[i]), b = drawn(outline[(i + 1) % outline.size()]);
        perimeter += std::hypot(b.x - a.x, b.y - a.y);
        ring += a.x * b.y - b.x * a.y;
    }
    if (area == 0.0) area = std::fabs(ring) / 2;
    return perimeter > 0.0 && std::isfinite(area / perimeter) ? 2 * area / perimeter : 0.0;
}

// Where edges i and j of the ring cross, in the plane.
zan::PlanePoint CrossingPoint(const std::vector<zan::PlanePoint>& ring, std::size_t i, std::size_t j) {
    const zan::PlanePoint a = ring[i], b = ring[(i + 1) % ring.size()];
    const zan::PlanePoint c = ring[j], d = ring[(j + 1) % ring.size()];
    const double denominator = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
    const double t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / denominator;
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

// The two edges drawn over, a ring around where they cross and their names beside it.
std::string CrossingMark(const Frame& frame, const std::vector<zan::PlanePoint>& ring, const zan::EdgeCrossing& edges) {
    const auto edge = [&](std::size_t i) {
        return "<line x1=\"" + Number(frame.X(ring[i])) + "\" y1=\"" + Number(frame.Y(ring[i])) + "\" x2=\"" +
               Number(frame.X(ring[(i + 1) % ring.size()])) + "\" y2=\"" +
               Number(frame.Y(ring[(i + 1) % ring.size()])) + "\"/>\n";
    };
    const auto name = [&](std::size_t i) {
        return std::to_string(i + 1) + "-" + std::to_string((i + 1) % ring.size() + 1);
    };
    const zan::PlanePoint at = CrossingPoint(ring, edges.first, edges.second);
    const double x = frame.X(at), y = frame.Y(at);
    const std::string label = "edge " + name(edges.first) + " crosses edge " + name(edges.second);
    // Kept inside the picture, left of the ring where the right has no room.
    const double labelX = x + 12 + TextWidth(label, kLabelSize) < frame.Width() ? x + 12
                                                                                : x - 12 - TextWidth(label, kLabelSize);
    return "<g stroke=\"#e67e22\" stroke-width=\"2\" vector-effect=\"non-scaling-stroke\" fill=\"none\">\n" +
           edge(edges.first) + edge(edges.second) + "<circle cx=\"" + Number(x) + "\" cy=\"" + Number(y) +
           "\" r=\"9\" vector-effect=\"non-scaling-stroke\"/>\n</g>\n<text x=\"" + Number(std::max(0.0, labelX)) +
           "\" y=\"" + Number(y - 12) + "\" font-size=\"" + Number(kLabelSize) + "\" fill=\"#b9561b\">" + label +
           "</text>\n";
}

// The points numbered from 1; points drawn at one place share one label ("2, 5").
std::string PointLabels(const Frame& frame, const std::vector<zan::PlanePoint>& outline) {
    std::vector<std::pair<std::size_t, std::string>> labels;  // first point, its label
    std::map<std::string, std::size_t> labelAt;               // drawn position -> its label
    for (std::size_t k = 0; k < outline.size(); ++k) {
        const auto [entry, isNew] = labelAt.try_emplace(frame.At(outline[k]), labels.size());
        if (isNew)
            labels.emplace_back(k, std::to_string(k + 1));
        else
            labels[entry->second].second += ", " + std::to_string(k + 1);
    }
    std::string svg = "<g font-size=\"" + Number(kLabelSize) + "\" fill=\"#c0392b\">\n";
    for (const auto& [first, label] : labels) {
        const double x = frame.X(outline[first]), y = frame.Y(outline[first]);
        svg += "<circle cx=\"" + Number(x) + "\" cy=\"" + Number(y) + "\" r=\"3.5\"/>";
        svg += "<text x=\"" + Number(x + 6) + "\" y=\"" + Number(y - 6) + "\">" + label + "</text>\n";
    }
    return svg + "</g>\n";
}

}  // namespace

zan::FacingAxis FacingAxis(const std::vector<zan::Vector3>& outline) {
    host::ReferenceHostServices arithmetic(std::make_shared<host::World>());
    // A proven sum picks the axis and the length verdict the reference
    // host's own sum would, as the driver relies on: the same choice.
    const auto proven = zan::ProvenCornerNormals(outline, arithmetic);
    const auto summed = proven ? *proven : zan::SumCornerNormals(outline, arithmetic);
    return zan::ChooseFacing(outline, summed.unitNormalSum, summed.axis);
}

std::string SvgPicture(const Picture& picture) {
    // Not value_or: that would choose the axis again, a sweep of the outline, when it is given.
    const std::int32_t axis = picture.Axis ? *picture.Axis : FacingAxis(picture.Outline).axis;
    const auto project = [axis](const zan::Vector3& p) { return zan::DropAxis(p, axis); };
    std::vector<zan::PlanePoint> outline;
    std::transform(picture.Outline.begin(), picture.Outline.end(), std::back_inserter(outline), project);
    std::vector<std::array<zan::PlanePoint, 3>> triangles;
    for (const auto& triangle : picture.Triangles)
        triangles.push_back({project(triangle[0]), project(triangle[1]), project(triangle[2])});
    const std::string axes = PlaneAxes(axis, picture.Outline);
    const double titleWidth = TextWidth(host::Escaped(picture.Title), kTitleSize);
    const double textWidth = std::min(kMostTextWidth, std::max(titleWidth, TextWidth(axes, kAxesSize)));
    const Frame frame(outline, textWidth + 2 * kMargin);
    // Past the widest drawing the title is squeezed, not cut off.
    const std::string squeeze = titleWidth > textWidth
                                    ? " textLength=\"" + Number(textWidth) + "\" lengthAdjust=\"spacingAndGlyphs\""
                                    : "";
    // A third of the parts' width for the outline, a sixth for the triangles' edges, within bounds that stay
    // visible and no thicker than a simple outline wants.
    const double parts = PartWidth(frame, outline, triangles);
    const double outlineWidth = std::clamp(parts / 3, 0.25, 2.5), edgeWidth = std::clamp(parts / 6, 0.1, 0.8);

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Room for the polygons, some 110 bytes a triangle and 20 a point, written once.
    svg.reserve(2048 + 110 * triangles.size() + 20 * outline.size());
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(frame.Width()) + "\" height=\"" +
           Number(frame.Height()) + "\" viewBox=\"0 0 " + Number(frame.Width()) + " " + Number(frame.Height()) +
           "\" font-family=\"sans-serif\">\n";
    svg += "<title>" + XmlText(picture.Title) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + Number(kMargin) + "\" y=\"26\" font-size=\"" + Number(kTitleSize) + "\" fill=\"#222\"" +
           squeeze + ">" + XmlText(picture.Title) + "</text>\n";
    svg += "<text x=\"" + Number(kMargin) + "\" y=\"44\" font-size=\"" + Number(kAxesSize) + "\" fill=\"#666\">" +
           axes + "</text>\n";

    svg += "<g fill=\"#4a90d9\" fill-opacity=\"0.3\" stroke=\"#1f4e79\" stroke-width=\"" + Number(edgeWidth) +
           "\" stroke-linejoin=\"round\" vector-effect=\"non-scaling-stroke\">\n";
    for (const auto& triangle : triangles) {
        svg += "<polygon points=\"";
        AppendPointList(svg, frame, triangle);
        svg += "\" vector-effect=\"non-scaling-stroke\"/>\n";
    }
    svg += "</g>\n";

    svg += "<polygon points=\"";
    AppendPointList(svg, frame, outline);
    svg += "\" fill=\"none\" stroke=\"#c0392b\" stroke-width=\"" + Number(outlineWidth) +
           "\" stroke-linejoin=\"round\" vector-effect=\"non-scaling-stroke\"/>\n";

    if (outline.size() <= kMostNumberedPoints) svg += PointLabels(frame, outline);
    if (picture.Crossing) svg += CrossingMark(frame, outline, *picture.Crossing);
    svg += "</svg>\n";
    return svg;
}

}  // namespace meshpatch
