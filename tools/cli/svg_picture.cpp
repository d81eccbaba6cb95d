#include "tools/cli/svg_picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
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

// Which world axes run right and up in the plane that drops `axis`, and how
// far the outline reaches along the dropped one when it is not flat.
std::string PlaneAxes(std::int32_t axis, const std::vector<zan::Vector3>& outline) {
    static constexpr const char* kViews[] = {"seen along X: Y right, Z up", "seen along Y: Z right, X up",
                                             "seen along Z: X right, Y up"};
    std::string text = kViews[axis];
    if (outline.empty()) return text;
    const auto [low, high] = std::minmax_element(outline.begin(), outline.end(),
                                                 [axis](const auto& p, const auto& q) { return p[axis] < q[axis]; });
    if ((*low)[axis] < (*high)[axis]) {
        char depth[96];
        std::snprintf(depth, sizeof depth, "; not flat: %c from %g to %g", "XYZ"[axis], (*low)[axis], (*high)[axis]);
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

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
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
    std::string At(const zan::PlanePoint& p) const { return Number(X(p)) + "," + Number(Y(p)); }
    double X(const zan::PlanePoint& p) const { return left_ + (p.x - minX_) * scale_; }
    double Y(const zan::PlanePoint& p) const { return kHeaderHeight + kMargin + (maxY_ - p.y) * scale_; }

private:
    double minX_ = std::numeric_limits<double>::infinity(), maxX_ = -minX_;
    double minY_ = minX_, maxY_ = -minX_;
    double scale_ = 1.0, width_ = 0.0, height_ = 0.0, left_ = 0.0;
};

std::string PointList(const Frame& frame, const std::vector<zan::PlanePoint>& points) {
    std::string list;
    for (const auto& p : points) list += (list.empty() ? "" : " ") + frame.At(p);
    return list;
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

std::int32_t FacingAxis(const std::vector<zan::Vector3>& outline) {
    host::ReferenceHostServices arithmetic(std::make_shared<host::World>());
    const auto summed = zan::SumCornerNormals(outline, arithmetic);
    return zan::ChooseFacingAxis(outline, summed.unitNormalSum, summed.axis);
}

std::string SvgPicture(const Picture& picture) {
    const std::int32_t axis = FacingAxis(picture.Outline);
    const auto project = [axis](const zan::Vector3& p) { return zan::DropAxis(p, axis); };
    std::vector<zan::PlanePoint> outline;
    std::transform(picture.Outline.begin(), picture.Outline.end(), std::back_inserter(outline), project);
    const std::string axes = PlaneAxes(axis, picture.Outline);
    const double titleWidth = TextWidth(host::Escaped(picture.Title), kTitleSize);
    const double textWidth = std::min(kMostTextWidth, std::max(titleWidth, TextWidth(axes, kAxesSize)));
    const Frame frame(outline, textWidth + 2 * kMargin);
    // Past the widest drawing the title is squeezed, not cut off.
    const std::string squeeze = titleWidth > textWidth
                                    ? " textLength=\"" + Number(textWidth) + "\" lengthAdjust=\"spacingAndGlyphs\""
                                    : "";

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(frame.Width()) + "\" height=\"" +
           Number(frame.Height()) + "\" viewBox=\"0 0 " + Number(frame.Width()) + " " + Number(frame.Height()) +
           "\" font-family=\"sans-serif\">\n";
    svg += "<title>" + XmlText(picture.Title) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + Number(kMargin) + "\" y=\"26\" font-size=\"" + Number(kTitleSize) + "\" fill=\"#222\"" +
           squeeze + ">" + XmlText(picture.Title) + "</text>\n";
    svg += "<text x=\"" + Number(kMargin) + "\" y=\"44\" font-size=\"" + Number(kAxesSize) + "\" fill=\"#666\">" +
           axes + "</text>\n";

    svg +=
        "<g fill=\"#4a90d9\" fill-opacity=\"0.3\" stroke=\"#1f4e79\" stroke-width=\"0.8\" "
        "stroke-linejoin=\"round\">\n";
    for (const auto& triangle : picture.Triangles) {
        std::vector<zan::PlanePoint> corners;
        std::transform(triangle.begin(), triangle.end(), std::back_inserter(corners), project);
        svg += "<polygon points=\"" + PointList(frame, corners) + "\"/>\n";
    }
    svg += "</g>\n";

    svg += "<polygon points=\"" + PointList(frame, outline) +
           "\" fill=\"none\" stroke=\"#c0392b\" stroke-width=\"2.5\" stroke-linejoin=\"round\"/>\n";

    if (outline.size() <= kMostNumberedPoints) svg += PointLabels(frame, outline);
    svg += "</svg>\n";
    return svg;
}

}  // namespace meshpatch
