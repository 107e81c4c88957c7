// The sheet flange's build: a plate from closed regions, or the bent part of an open chain of lines
// with every corner rounded to the bend radius on the sheet's inside.
#include "core/sheetmetal/sheet_flange.h"

#include <cmath>
#include <map>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec2d.hxx>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/face_normal.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/document/sketch_references.h"
#include "core/features/extrusion.h"
#include "core/features/param_feature_kinds.h"
#include "core/sheetmetal/sheet_rules.h"
#include "core/sheetmetal/sheet_values.h"

namespace cad {
namespace sheet {
namespace {

struct ChainLine {
    gp_Pnt2d start;
    gp_Pnt2d end;
    std::string name;
};

gp_Pnt2d inPlane(const gp_Ax3& plane, const gp_Pnt& p)
{
    const gp_Vec offset(plane.Location(), p);
    return gp_Pnt2d(offset.Dot(gp_Vec(plane.XDirection())), offset.Dot(gp_Vec(plane.YDirection())));
}

gp_Pnt onPlane(const gp_Ax3& plane, const gp_Pnt2d& p)
{
    return plane.Location().Translated(gp_Vec(plane.XDirection()) * p.X() +
                                       gp_Vec(plane.YDirection()) * p.Y());
}

/// The chain's lines in walking order, from the end that starts a line as drawn.
Result<std::vector<ChainLine>> orderedChain(const gp_Ax3& plane,
                                            const std::vector<geometry::NamedEdge>& edges)
{
    std::vector<ChainLine> lines;
    for (const geometry::NamedEdge& edge : edges) {
        if (BRepAdaptor_Curve(edge.edge).GetType() != GeomAbs_Line) {
            return Error{"An open profile is made of lines; '" + text::excerpt(edge.name) + "' isn't one."};
        }
        lines.push_back({inPlane(plane, BRep_Tool::Pnt(TopExp::FirstVertex(edge.edge, true))),
                         inPlane(plane, BRep_Tool::Pnt(TopExp::LastVertex(edge.edge, true))), edge.name});
    }
    const auto same = [](const gp_Pnt2d& a, const gp_Pnt2d& b) { return a.Distance(b) <= 1e-7; };
    const auto uses = [&](const gp_Pnt2d& p) {
        int count = 0;
        for (const ChainLine& line : lines) count += same(line.start, p) + same(line.end, p);
        return count;
    };
    // Start at a chain end, preferring one where a line starts as drawn.
    std::optional<gp_Pnt2d> begin;
    for (const ChainLine& line : lines) {
        if (uses(line.start) == 1) {
            begin = line.start;
            break;
        }
    }
    for (std::size_t i = 0; !begin && i < lines.size(); ++i) {
        if (uses(lines[i].end) == 1) begin = lines[i].end;
    }
    if (!begin) return Error{"The profile must be one open chain of lines."};
    std::vector<ChainLine> ordered;
    std::vector<bool> used(lines.size(), false);
    gp_Pnt2d at = *begin;
    while (ordered.size() < lines.size()) {
        bool found = false;
        for (std::size_t i = 0; i < lines.size() && !found; ++i) {
            if (used[i]) continue;
            if (same(lines[i].start, at)) {
                ordered.push_back(lines[i]);
            } else if (same(lines[i].end, at)) {
                ordered.push_back({lines[i].end, lines[i].start, lines[i].name});
            } else {
                continue;
            }
            used[i] = true;
            found = true;
            at = ordered.back().end;
        }
        if (!found) return Error{"The profile must be one open chain of lines."};
    }
    return ordered;
}

gp_Vec2d leftOf(const gp_Vec2d& d)
{
    return gp_Vec2d(-d.Y(), d.X());
}

/// One corner's rounding: on the lines' side and across the sheet.
struct Corner {
    gp_Pnt2d centre;
    double lineRadius = 0.0;
    double backRadius = 0.0;
    double setback = 0.0;
};

struct NamedPiece {
    TopoDS_Edge edge;
    std::string name;
};

TopoDS_Edge segment(const gp_Ax3& plane, const gp_Pnt2d& a, const gp_Pnt2d& b)
{
    return BRepBuilderAPI_MakeEdge(onPlane(plane, a), onPlane(plane, b)).Edge();
}

/// The arc about `centre` from a to b, the short way.
TopoDS_Edge arc(const gp_Ax3& plane, const gp_Pnt2d& centre, const gp_Pnt2d& a, const gp_Pnt2d& b)
{
    gp_Vec2d middle = gp_Vec2d(centre, a).Normalized() + gp_Vec2d(centre, b).Normalized();
    middle.Normalize();
    const gp_Pnt2d m = centre.Translated(middle * centre.Distance(a));
    return BRepBuilderAPI_MakeEdge(
               GC_MakeArcOfCircle(onPlane(plane, a), onPlane(plane, m), onPlane(plane, b)).Value())
        .Edge();
}

}  // namespace

Result<geometry::NamedShape> bentProfile(const gp_Ax3& plane, const std::vector<geometry::NamedEdge>& chain,
                                         const BentProfileSettings& s, const std::string& featureName,
                                         geometry::NameMemory* memory)
{
    Result<std::vector<ChainLine>> ordered = orderedChain(plane, chain);
    if (!ordered) return Error{ordered.error()};
    const std::vector<ChainLine>& lines = *ordered;
    const double side = s.left ? 1.0 : -1.0;
    const double t = s.thickness;
    std::vector<gp_Vec2d> directions;
    for (const ChainLine& line : lines) {
        if (line.start.Distance(line.end) < 1e-7)
            return Error{"'" + text::excerpt(line.name) + "' has no length."};
        directions.push_back(gp_Vec2d(line.start, line.end).Normalized());
    }
    // Corners between lines i-1 and i.
    std::vector<std::optional<Corner>> corners(lines.size());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const gp_Vec2d& a = directions[i - 1];
        const gp_Vec2d& b = directions[i];
        const double cross = a.Crossed(b);
        const double dot = a.Dot(b);
        if (std::abs(cross) < 1e-9 && dot > 0.0) continue;  // straight on: no bend
        if (std::abs(cross) < 1e-9) {
            return Error{"'" + text::excerpt(lines[i].name) + "' turns right back: make a hem with hem."};
        }
        const double turn = std::acos(std::clamp(dot, -1.0, 1.0));
        const double turnSide = cross > 0.0 ? 1.0 : -1.0;
        const bool linesOutside = turnSide == side;  // the sheet lies inside the turn
        Corner corner;
        corner.lineRadius = linesOutside ? s.radius + t : s.radius;
        corner.backRadius = linesOutside ? s.radius : s.radius + t;
        corner.setback = corner.lineRadius * std::tan(turn / 2.0);
        const gp_Pnt2d tangent = lines[i].start.Translated(-a * corner.setback);
        corner.centre = tangent.Translated(leftOf(a) * (turnSide * corner.lineRadius));
        corners[i] = corner;
    }
    std::vector<gp_Pnt2d> starts, ends;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double before = corners[i] ? corners[i]->setback : 0.0;
        const double after = i + 1 < lines.size() && corners[i + 1] ? corners[i + 1]->setback : 0.0;
        if (before + after > lines[i].start.Distance(lines[i].end) + 1e-9) {
            return Error{"'" + text::excerpt(lines[i].name) + "' is too short for the bends at its ends."};
        }
        starts.push_back(lines[i].start.Translated(directions[i] * before));
        ends.push_back(lines[i].end.Translated(-directions[i] * after));
    }
    const auto across = [&](std::size_t i, const gp_Pnt2d& p) {
        return p.Translated(leftOf(directions[i]) * (side * t));
    };

    return geometry::guardKernel<geometry::NamedShape>(
        "The flange couldn't be built: ", [&]() -> Result<geometry::NamedShape> {
            std::vector<NamedPiece> pieces;
            const std::size_t n = lines.size();
            for (std::size_t i = 0; i < n; ++i) {
                if (corners[i] && corners[i]->lineRadius > 1e-7) {
                    pieces.push_back({arc(plane, corners[i]->centre, ends[i - 1], starts[i]),
                                      ".bend" + std::to_string(i)});
                }
                pieces.push_back({segment(plane, starts[i], ends[i]), ".side." + lines[i].name});
            }
            pieces.push_back({segment(plane, ends[n - 1], across(n - 1, ends[n - 1])), ".tip.end"});
            for (std::size_t k = n; k-- > 0;) {
                pieces.push_back(
                    {segment(plane, across(k, ends[k]), across(k, starts[k])), ".back." + lines[k].name});
                if (corners[k] && corners[k]->backRadius > 1e-7) {
                    pieces.push_back(
                        {arc(plane, corners[k]->centre, across(k, starts[k]), across(k - 1, ends[k - 1])),
                         ".bend" + std::to_string(k) + ".back"});
                }
            }
            pieces.push_back({segment(plane, across(0, starts[0]), starts[0]), ".tip.start"});

            BRepBuilderAPI_MakeWire wire;
            for (NamedPiece& piece : pieces) {
                wire.Add(piece.edge);
                piece.edge = wire.Edge();  // the wire may have given it shared vertices
            }
            if (!wire.IsDone()) return Error{"The flange's profile doesn't close."};
            const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), true).Face();
            const gp_Vec normal = gp_Vec(plane.Direction()) * (s.flip ? -1.0 : 1.0);
            gp_Trsf shift;
            if (s.symmetric) shift.SetTranslation(normal * (-s.width / 2.0));
            const TopLoc_Location moved(shift);
            BRepPrimAPI_MakePrism prism(TopoDS::Face(face.Moved(moved)), normal * s.width);
            geometry::NamedShape result;
            result.shape = prism.Shape();
            for (const NamedPiece& piece : pieces) {
                for (const TopoDS_Shape& made : prism.Generated(piece.edge.Moved(moved))) {
                    result.names.addName(made, featureName + piece.name, {});
                }
            }
            result.names.addName(prism.FirstShape(), featureName + ".start", {});
            result.names.addName(prism.LastShape(), featureName + ".end", {});
            result.names.reset(result.shape, memory);
            return result;
        });
}

}  // namespace sheet

Result<geometry::NamedShape> buildSheetFlange(const Document& document, const Json& params,
                                              const geometry::NamedShape& /*before*/,
                                              const std::string& featureName,
                                              const geometry::NameMemorySource& memories)
{
    const Result<SheetRules> rules =
        sheetRulesOfParams(document, document.bodyOfFeature(featureName), "SheetFlange", params);
    if (!rules) return Error{rules.error()};
    const std::vector<std::string> references = jsonReferenceList(params, "sketch");
    if (references.empty())
        return Error{"Pick the profile: closed regions, or a sketch with an open profile of lines."};
    const Result<bool> flip = sheet::flagParam(params, "flip", false);
    if (!flip) return Error{flip.error()};

    const SketchObject* whole = references.size() == 1 && references[0].find('/') == std::string::npos
                                    ? document.findAs<SketchObject>(references[0])
                                    : nullptr;
    if (whole != nullptr) {
        const Result<geometry::ProfileRegions> regions =
            geometry::profileRegions(whole->frame(), whole->entities(), false);
        const std::vector<geometry::NamedEdge> chain =
            geometry::sketchWires(whole->frame(), whole->entities());
        if ((!regions || regions->regions.empty()) && !chain.empty()) {
            sheet::BentProfileSettings settings;
            settings.thickness = rules->thickness;
            settings.radius = rules->bendRadius > 1e-9 ? rules->bendRadius : rules->thickness;
            const Result<double> width = sheet::sizeParam(params, "width", 50.0, "The width");
            if (!width) return Error{width.error()};
            if (!(*width > 0.0)) return Error{"The width must be more than 0 mm."};
            settings.width = *width;
            const Result<std::string> side = sheet::textParam(params, "side");
            if (!side) return Error{side.error()};
            if (!side->empty() && *side != "left" && *side != "right") {
                return Error{"The thickness goes left or right of the lines, not '" + text::excerpt(*side) +
                             "'."};
            }
            settings.left = *side != "right";
            const Result<bool> symmetric = sheet::flagParam(params, "symmetric", false);
            if (!symmetric) return Error{symmetric.error()};
            settings.symmetric = *symmetric;
            settings.flip = *flip;
            return sheet::bentProfile(whole->frame(), chain, settings, featureName,
                                      geometry::memoryOf(memories, "profile"));
        }
    }
    const Result<geometry::ProfileRegions> profile = resolveProfile(document, references);
    if (!profile) return Error{profile.error()};
    if (profile->regions.empty()) return Error{"The profile has no closed region."};
    gp_Dir normal(0, 0, 1);
    if (whole != nullptr) {
        normal = whole->frame().Direction();
    } else if (const std::optional<gp_Dir> faceNormal =
                   geometry::planarFaceNormal(profile->regions.front())) {
        normal = *faceNormal;
    }
    const gp_Vec sweep = gp_Vec(normal) * (*flip ? -rules->thickness : rules->thickness);
    return geometry::extrudeFaces(*profile, sweep, featureName, gp_Vec(0, 0, 0),
                                  geometry::memoryOf(memories, "profile"));
}

}  // namespace cad
