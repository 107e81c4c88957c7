// Text layout: the checks, the layout cache, and the three ways of placing glyphs (horizontal
// lines, vertical columns, along a path) before the placed outlines become edges.
#include "core/sketch/text_outlines.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <mutex>

#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepLib.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/sketch/fonts.h"

namespace cad::geometry {
namespace {

using sketch::TextAlign;
using sketch::TextVAlign;

bool blank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

/// Greater than zero and finite; NaN is not.
bool positive(double v)
{
    return std::isfinite(v) && v > 0.0;
}

gp_Trsf translation(double x, double y)
{
    gp_Trsf t;
    t.SetTranslation(gp_Vec(x, y, 0.0));
    return t;
}

/// The finished layouts by key; used only under fontMutex.
std::map<std::string, std::vector<TopoDS_Edge>>& layoutCache()
{
    static std::map<std::string, std::vector<TopoDS_Edge>> cache;
    return cache;
}

struct PlacedGlyph {
    const TopoDS_Shape* shape;  ///< a scaled glyph owned by the layout
    gp_Trsf where;
};

/// One layout of one text in one loaded font: the quantities every mode uses, the scaled glyphs
/// (made once per character), and the glyphs placed so far.
class Layout {
public:
    Layout(LoadedFont& font, const sketch::Text& text) : font_(font), text_(text)
    {
        g_ = text.sizeIs ? text.height / font.size : text.height / font.capHeight;
        sx_ = g_ * text.widthScale;
        sy_ = g_ * text.heightScale;
        track_ = text.tracking / 1000.0 * font.size * g_;
        lineAdvance_ = font.size * text.lineSpacing * g_;
        capH_ = sy_ * font.capHeight;
        desc_ = sy_ * font.descender;
    }

    void horizontal(const std::vector<std::u32string>& lines);
    void vertical(const std::vector<std::u32string>& lines);
    void alongPath(const std::vector<std::u32string>& lines);

    /// Copies of the placed glyphs' edges, each with a 3D curve.
    std::vector<TopoDS_Edge> edges() const;

private:
    /// The glyph scaled by (sx, sy) and turned by the character rotation; null when the font has none.
    const TopoDS_Shape& scaledGlyph(char32_t c);
    /// The advance from c to next (0: no kerning pair), millimetres.
    double advance(char32_t c, char32_t next) { return font_.font->AdvanceX(c, next) * sx_; }
    /// The advance of every character of the line, kerned with its successor when kerning is on.
    std::vector<double> advances(const std::u32string& line);
    /// The sum of the advances and the tracking between the characters.
    double runLength(const std::vector<double>& advances) const;
    void place(char32_t c, const gp_Trsf& where);
    /// Puts `by` in front of every placed glyph's transform.
    void moveAll(const gp_Trsf& by);

    LoadedFont& font_;
    const sketch::Text& text_;
    double g_ = 0.0, sx_ = 0.0, sy_ = 0.0, track_ = 0.0, lineAdvance_ = 0.0, capH_ = 0.0, desc_ = 0.0;
    std::map<char32_t, TopoDS_Shape> scaled_;
    std::vector<PlacedGlyph> placed_;
};

const TopoDS_Shape& Layout::scaledGlyph(char32_t c)
{
    if (const auto it = scaled_.find(c); it != scaled_.end()) {
        return it->second;
    }
    TopoDS_Shape shape = glyphShape(font_, c);
    if (!shape.IsNull()) {
        if (std::abs(sx_ - sy_) < 1e-12) {
            gp_Trsf scale;
            scale.SetScale(gp_Pnt(0.0, 0.0, 0.0), sx_);
            shape = BRepBuilderAPI_Transform(shape, scale, Standard_True).Shape();
        } else {
            gp_GTrsf stretch;
            stretch.SetValue(1, 1, sx_);
            stretch.SetValue(2, 2, sy_);
            stretch.SetValue(3, 3, 1.0);
            shape = BRepBuilderAPI_GTransform(shape, stretch, Standard_True).Shape();
        }
        if (std::abs(text_.charRotation) > 1e-12) {
            shape = BRepBuilderAPI_Transform(shape, placement(0.0, 0.0, text_.charRotation), Standard_True)
                        .Shape();
        }
    }
    return scaled_.emplace(c, std::move(shape)).first->second;
}

std::vector<double> Layout::advances(const std::u32string& line)
{
    std::vector<double> out(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char32_t next = text_.kerning && i + 1 < line.size() ? line[i + 1] : 0;
        out[i] = advance(line[i], next);
    }
    return out;
}

double Layout::runLength(const std::vector<double>& advances) const
{
    double total = 0.0;
    for (const double a : advances) {
        total += a;
    }
    if (advances.size() > 1) {
        total += track_ * static_cast<double>(advances.size() - 1);
    }
    return total;
}

void Layout::place(char32_t c, const gp_Trsf& where)
{
    const TopoDS_Shape& glyph = scaledGlyph(c);
    if (!glyph.IsNull()) {
        placed_.push_back({&glyph, where});
    }
}

void Layout::moveAll(const gp_Trsf& by)
{
    for (PlacedGlyph& glyph : placed_) {
        glyph.where = by * glyph.where;
    }
}

void Layout::horizontal(const std::vector<std::u32string>& lines)
{
    struct LineRun {
        std::vector<double> advances;
        double width = 0.0;
        std::size_t spaces = 0;
    };
    std::vector<LineRun> runs;
    runs.reserve(lines.size());
    double maxWidth = 0.0;
    for (const std::u32string& line : lines) {
        LineRun run;
        run.advances = advances(line);
        run.width = runLength(run.advances);
        if (!line.empty()) {
            run.spaces = static_cast<std::size_t>(std::count(line.begin(), line.end() - 1, U' '));
        }
        maxWidth = std::max(maxWidth, run.width);
        runs.push_back(std::move(run));
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::u32string& line = lines[k];
        const LineRun& run = runs[k];
        double x = 0.0;
        double perCharacter = 0.0;
        double perSpace = 0.0;
        switch (text_.align) {
            case TextAlign::Center:
                x = -run.width / 2.0;
                break;
            case TextAlign::Right:
                x = -run.width;
                break;
            case TextAlign::Justify:
                if (k + 1 < lines.size() && line.size() > 1) {
                    if (run.spaces >= 1) {
                        perSpace = (maxWidth - run.width) / static_cast<double>(run.spaces);
                    } else {
                        perCharacter = (maxWidth - run.width) / static_cast<double>(line.size() - 1);
                    }
                }
                break;
            default:
                break;
        }
        const double y = text_.baselineShift - static_cast<double>(k) * lineAdvance_;
        for (std::size_t i = 0; i < line.size(); ++i) {
            place(line[i], placement(x, y, 0.0));
            x += run.advances[i] + track_ + perCharacter + (line[i] == U' ' ? perSpace : 0.0);
        }
    }
    const double n = static_cast<double>(lines.size());
    double z = 0.0;
    switch (text_.valign) {
        case TextVAlign::Top:
            z = -capH_;
            break;
        case TextVAlign::Middle:
            z = ((n - 1.0) * lineAdvance_ - capH_) / 2.0;
            break;
        case TextVAlign::Bottom:
            z = (n - 1.0) * lineAdvance_ - desc_;
            break;
        default:
            break;
    }
    moveAll(placement(text_.position.X(), text_.position.Y(), text_.angle) * translation(0.0, z));
}

void Layout::vertical(const std::vector<std::u32string>& lines)
{
    const double step = (font_.ascender - font_.descender) * sy_ + track_;
    std::vector<double> columnHeights;
    double blockHeight = 0.0;
    for (const std::u32string& column : lines) {
        const double height = column.empty() ? 0.0 : static_cast<double>(column.size() - 1) * step + capH_;
        columnHeights.push_back(height);
        blockHeight = std::max(blockHeight, height);
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const double spare = blockHeight - columnHeights[k];
        double f = 0.0;
        if (text_.align == TextAlign::Center || text_.align == TextAlign::Justify) {
            f = -spare / 2.0;
        } else if (text_.align == TextAlign::Right) {
            f = -spare;
        }
        for (std::size_t l = 0; l < lines[k].size(); ++l) {
            const char32_t c = lines[k][l];
            const double x = static_cast<double>(k) * lineAdvance_ - advance(c, 0) / 2.0;
            const double y = f - capH_ - static_cast<double>(l) * step + text_.baselineShift;
            place(c, placement(x, y, 0.0));
        }
    }
    double offset = 0.0;
    if (text_.valign == TextVAlign::Bottom) {
        offset = blockHeight;
    } else if (text_.valign == TextVAlign::Middle) {
        offset = blockHeight / 2.0;
    }
    moveAll(placement(text_.position.X(), text_.position.Y(), text_.angle) * translation(0.0, offset));
}

void Layout::alongPath(const std::vector<std::u32string>& lines)
{
    std::u32string line;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) {
            line += U' ';
        }
        line += lines[k];
    }
    std::vector<gp_Pnt2d> points = text_.pathPoints;
    if (text_.pathFlip) {
        std::reverse(points.begin(), points.end());
    }
    std::vector<double> cum(points.size(), 0.0);
    for (std::size_t i = 1; i < points.size(); ++i) {
        cum[i] = cum[i - 1] + points[i - 1].Distance(points[i]);
    }
    const double pathLength = cum.back();
    const std::vector<double> runAdvances = advances(line);
    const double total = runLength(runAdvances);
    double s = text_.pathOffset;
    if (text_.align == TextAlign::Center || text_.align == TextAlign::Justify) {
        s += (pathLength - total) / 2.0;
    } else if (text_.align == TextAlign::Right) {
        s += pathLength - total;
    }
    double e = 0.0;
    if (text_.valign == TextVAlign::Top) {
        e = capH_;
    } else if (text_.valign == TextVAlign::Middle) {
        e = capH_ / 2.0;
    } else if (text_.valign == TextVAlign::Bottom) {
        e = desc_;
    }
    for (std::size_t k = 0; k < line.size(); ++k) {
        const double a = runAdvances[k];
        const double m = s + a / 2.0;
        std::size_t i = 1;
        while (m > cum[i] && i + 1 < points.size()) {
            ++i;
        }
        const double length = cum[i] - cum[i - 1];
        gp_Vec2d d(1.0, 0.0);
        if (length > 1e-12) {
            d = gp_Vec2d(points[i - 1], points[i]) / length;
        }
        const gp_Pnt2d foot = points[i - 1].Translated(d * (m - cum[i - 1]));
        const double angle = sketch::toDegrees(std::atan2(d.Y(), d.X()));
        place(line[k], placement(foot.X(), foot.Y(), angle) * translation(-a / 2.0, text_.baselineShift - e));
        s += a + track_;
    }
}

std::vector<TopoDS_Edge> Layout::edges() const
{
    std::vector<TopoDS_Edge> out;
    for (const PlacedGlyph& glyph : placed_) {
        const TopoDS_Shape moved = BRepBuilderAPI_Transform(*glyph.shape, glyph.where, Standard_True).Shape();
        for (TopExp_Explorer it(moved, TopAbs_EDGE); it.More(); it.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
            BRepLib::BuildCurve3d(edge, 1e-5, GeomAbs_C1, 14, 0);
            out.push_back(edge);
        }
    }
    return out;
}

}  // namespace

Result<std::vector<TopoDS_Edge>> textOutlines(const sketch::Text& text)
{
    if (blank(text.text)) {
        return Error{"The text is empty."};
    }
    if (!positive(text.height)) {
        return Error{"The text height must be greater than zero."};
    }
    if (!positive(text.widthScale) || !positive(text.heightScale)) {
        return Error{"The text's scale must be greater than zero."};
    }
    // The remaining numbers must be finite too, or they would spread through every outline.
    if (Result<void> valid = sketch::checkText(text); !valid.ok()) {
        return Error{valid.error()};
    }

    const std::lock_guard<std::mutex> lock(fontMutex);
    std::string key = textLayoutKey(text);
    auto& cache = layoutCache();
    if (const auto it = cache.find(key); it != cache.end()) {
        return it->second;
    }
    Result<LoadedFont*> font = loadFont(text.font, text.bold, text.italic);
    if (!font.ok()) {
        return Error{font.error()};
    }
    std::u32string characters = decodeUtf8(text.text);
    if (text.allCaps) {
        std::transform(characters.begin(), characters.end(), characters.begin(), upperCaseOneToOne);
    }
    const std::vector<std::u32string> lines = splitLines(characters);

    Result<std::vector<TopoDS_Edge>> laidOut = geometry::withKernelGuard(
        [&]() -> Result<std::vector<TopoDS_Edge>> {
            Layout layout(**font, text);
            if (!text.path.empty() && text.pathPoints.size() >= 2) {
                layout.alongPath(lines);
            } else if (text.vertical) {
                layout.vertical(lines);
            } else {
                layout.horizontal(lines);
            }
            return layout.edges();
        },
        [](const std::string& failure) -> Result<std::vector<TopoDS_Edge>> {
            return Error{"The text can't be laid out: " + failure + "."};
        });
    if (!laidOut) {
        return Error{laidOut.error()};
    }
    std::vector<TopoDS_Edge> edges = std::move(laidOut).value();
    if (edges.empty()) {
        return Error{"The font '" + text::excerpt(text.font) + "' has no shapes for that text."};
    }
    if (cache.size() > kLayoutCacheLimit) {
        cache.clear();
    }
    cache.emplace(std::move(key), edges);
    return edges;
}

}  // namespace cad::geometry
