// The one adapter over the SVG parsing library: an SVG text as its height and shapes, each shape a
// visibility flag and paths of cubic segments in millimetres (96 CSS pixels to the inch), with
// SVG's own y axis pointing down. Text and images are not shapes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <gp_Pnt2d.hxx>

namespace cad::svg {

/// A start point followed by three points (two control points and an end) per cubic segment;
/// straight pieces have their control points at 1/3 and 2/3. A closed path ends with the segment
/// back to its start.
struct Path {
    std::vector<gp_Pnt2d> points;  ///< millimetres, y down
    bool closed = false;
};

/// One drawn element: whether it is displayed, and its paths.
struct Shape {
    bool visible = true;
    std::vector<Path> paths;
};

/// A parsed drawing: its height (millimetres) and shapes in document order.
struct Image {
    double height = 0.0;
    std::vector<Shape> shapes;
};

/// How parsing ended.
enum class ParseStatus { Parsed, NotSvg, TooLarge, TooManyAttributes };

/// The outcome of parseSvg; `image` is filled when Parsed.
struct Parsed {
    ParseStatus status = ParseStatus::NotSvg;
    Image image;
};

/// The most nested elements an SVG file may have.
inline constexpr int kMaxSvgDepth = 128;
/// The most attributes one element may have: the XML library compares each new attribute with
/// every earlier one of its element, so thousands of them cost it minutes.
inline constexpr std::size_t kMaxSvgAttributes = 256;

/// The shapes of an SVG text. The XML is read without the network, without loading DTDs and
/// without substituting entities; a text that is not well-formed, whose root is not an svg
/// element, or whose elements nest deeper than kMaxSvgDepth is NotSvg; more than `maxPoints`
/// path points in all is TooLarge; a start tag with more than kMaxSvgAttributes attributes is
/// TooManyAttributes, found by a look over the text before the XML library parses it.
Parsed parseSvg(std::string_view text, std::uint64_t maxPoints);

}  // namespace cad::svg
