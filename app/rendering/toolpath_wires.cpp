// Turning toolpaths into polylines: moves, arcs cut into short segments and drilling cycles walked
// hole by hole, each polyline ending where the kind of travel changes.
#include "app/rendering/toolpath_wires.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Compound.hxx>

namespace cad::ui {
namespace {

bool finite(const cam::Point3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool isArc(const cam::Move& move)
{
    return move.kind == cam::MoveKind::ClockwiseArc || move.kind == cam::MoveKind::CounterClockwiseArc;
}

/// A compound of one wire per polyline; null when no polyline makes a wire.
TopoDS_Shape wiresOf(const std::vector<std::vector<gp_Pnt>>& polylines)
{
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    int wires = 0;
    for (const std::vector<gp_Pnt>& polyline : polylines) {
        try {
            BRepBuilderAPI_MakePolygon polygon;
            for (const gp_Pnt& p : polyline) {
                polygon.Add(p);
            }
            if (polygon.IsDone()) {
                builder.Add(compound, polygon.Wire());
                ++wires;
            }
        } catch (const Standard_Failure&) {
            // A polyline the kernel cannot make into a wire is left out.
        }
    }
    return wires > 0 ? TopoDS_Shape(compound) : TopoDS_Shape();
}

}  // namespace

ToolpathWireBuilder::ToolpathWireBuilder(const gp_Trsf& placement) : placement_(placement) {}

void ToolpathWireBuilder::addPoint(const cam::Point3& point, bool rapid)
{
    const gp_Pnt p = gp_Pnt(point.x, point.y, point.z).Transformed(placement_);
    if (!started_) {
        polyline_.assign(1, p);
        rapidMode_ = rapid;
        started_ = true;
        return;
    }
    if (rapid != rapidMode_) {
        flush();
        const gp_Pnt from = polyline_.empty() ? p : polyline_.back();
        polyline_.assign(1, from);
        rapidMode_ = rapid;
    }
    if (!polyline_.empty() && polyline_.back().Distance(p) <= 1e-7) {
        return;
    }
    polyline_.push_back(p);
}

void ToolpathWireBuilder::flush()
{
    if (polyline_.size() < 2) {
        return;
    }
    (rapidMode_ ? polylines_.rapid : polylines_.cutting).push_back(polyline_);
    polyline_.erase(polyline_.begin(), polyline_.end() - 1);
}

void ToolpathWireBuilder::add(const cam::Toolpath& toolpath)
{
    bool firstMove = true;
    for (const cam::ToolpathStep& step : toolpath) {
        if (const auto* move = std::get_if<cam::Move>(&step)) {
            const cam::Point3 end{move->x, move->y, move->z};
            if (!finite(end) || (isArc(*move) && !(std::isfinite(move->cx) && std::isfinite(move->cy)))) {
                continue;
            }
            if (firstMove) {
                flush();
                polyline_.assign(1, gp_Pnt(end.x, end.y, end.z).Transformed(placement_));
                started_ = true;
                firstMove = false;
            } else if (isArc(*move)) {
                const double r = cam::arcRadius(last_, *move);
                const double sweep = cam::arcSweep(last_, *move);
                const double a0 = std::atan2(last_.y - move->cy, last_.x - move->cx);
                const double segments =
                    std::clamp(std::trunc(std::abs(sweep) * std::max(0.5, r) / 0.4), 4.0, 720.0);
                const auto n = static_cast<int>(segments);
                for (int i = 1; i <= n; ++i) {
                    const double t = static_cast<double>(i) / n;
                    const double a = a0 + t * sweep;
                    addPoint({move->cx + r * std::cos(a), move->cy + r * std::sin(a),
                              last_.z + (end.z - last_.z) * t},
                             false);
                }
            } else {
                addPoint(end, move->kind == cam::MoveKind::Rapid);
            }
            last_ = end;
            continue;
        }
        const auto& cycle = std::get<cam::DrillCycle>(step);
        if (!std::isfinite(cycle.retract) || !std::isfinite(cycle.bottom)) {
            continue;
        }
        for (const cam::Point3& hole : cycle.holes) {
            if (!std::isfinite(hole.x) || !std::isfinite(hole.y)) {
                continue;
            }
            addPoint({hole.x, hole.y, std::max(cycle.retract, last_.z)}, true);
            addPoint({hole.x, hole.y, cycle.retract}, true);
            addPoint({hole.x, hole.y, cycle.bottom}, false);
            addPoint({hole.x, hole.y, cycle.retract}, true);
            last_ = {hole.x, hole.y, cycle.retract};
        }
    }
}

ToolpathWires ToolpathWireBuilder::finish()
{
    const ToolpathPolylines polylines = finishPolylines();
    return ToolpathWires{wiresOf(polylines.cutting), wiresOf(polylines.rapid)};
}

ToolpathPolylines ToolpathWireBuilder::finishPolylines()
{
    flush();
    ToolpathPolylines polylines;
    std::swap(polylines, polylines_);
    return polylines;
}

ToolpathWires toolpathShapes(const cam::Toolpath& toolpath, const gp_Trsf& placement)
{
    ToolpathWireBuilder builder(placement);
    builder.add(toolpath);
    return builder.finish();
}

}  // namespace cad::ui
