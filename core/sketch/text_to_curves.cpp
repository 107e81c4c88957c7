// Text to curves: the outline edges read into lines and sampled splines, their ends tied through
// a bucket grid (each end looks only at ends nearby, in the same order a pairwise scan would),
// and the helpers shared with other operations.
#include "core/sketch/text_to_curves.h"

#include <BRepAdaptor_Curve.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/sketch/move_entities.h"
#include "core/sketch/point_grid.h"
#include "core/sketch/text_outlines.h"

namespace cad::sketch {

namespace {

/// Appends the curve one outline edge becomes, and its two ends; nothing for an edge that gives
/// no valid entity.
void addOutlineCurve(const TopoDS_Edge& edge, double height, const Entity& text, NewEntityNames& names,
                     EditResult& edit, std::vector<OutlineEnd>& ends)
{
    const BRepAdaptor_Curve curve(edge);
    const double first = curve.FirstParameter();
    const double last = curve.LastParameter();
    const gp_Pnt p0 = curve.Value(first);
    const gp_Pnt p1 = curve.Value(last);
    const gp_Pnt2d start(p0.X(), p0.Y());
    const gp_Pnt2d end(p1.X(), p1.Y());
    if (curve.GetType() == GeomAbs_Line) {
        if (!(start.Distance(end) > kZeroLength)) {
            return;
        }
        std::string name = names.next("Line");
        ends.push_back({name, "start", start});
        ends.push_back({name, "end", end});
        edit.entities.push_back(Entity{name, Line{start, end}, text.construction, {}, {}});
        edit.added.push_back(std::move(name));
        return;
    }
    const int count = outlineSampleCount(GCPnts_AbscissaPoint::Length(curve), height);
    Spline spline;
    spline.points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const gp_Pnt p = curve.Value(first + (last - first) * i / (count - 1));
        spline.points.emplace_back(p.X(), p.Y());
    }
    spline.points.front() = start;
    spline.points.back() = end;
    if (!checkEntity(spline).ok()) {
        return;
    }
    std::string name = names.next("Spline");
    ends.push_back({name, "point0", start});
    ends.push_back({name, "point" + std::to_string(count - 1), end});
    edit.entities.push_back(Entity{name, std::move(spline), text.construction, {}, {}});
    edit.added.push_back(std::move(name));
}

}  // namespace

int outlineSampleCount(double length, double height)
{
    const double count = std::ceil(length / (height * 0.12)) + 2.0;
    if (count >= 14.0) {
        return 14;
    }
    return count >= 3.0 ? static_cast<int>(count) : 3;  // NaN too
}

Result<EditResult> convertToCurves(const std::vector<Entity>& entities,
                                   const std::vector<Constraint>& constraints, const std::string& name)
{
    const Entity* found = findEntity(entities, name);
    const Text* letters = found != nullptr ? std::get_if<Text>(&found->geometry) : nullptr;
    if (letters == nullptr) {
        return Error{"'" + text::excerpt(name) + "' isn't text."};
    }
    Result<std::vector<TopoDS_Edge>> outlines = geometry::textOutlines(*letters);
    if (!outlines.ok()) {
        return Error{outlines.error()};
    }

    EditResult edit;
    edit.entities.reserve(entities.size() + outlines->size());
    for (const Entity& entity : entities) {
        if (&entity != found) {
            edit.entities.push_back(entity);
        }
    }
    edit.constraints = constraints;
    removeConstraintsUsing(edit.constraints, name);
    edit.removed.push_back(name);

    NewEntityNames names(edit.entities);
    std::vector<OutlineEnd> ends;
    ends.reserve(2 * outlines->size());
    const std::optional<std::string> failed = geometry::withKernelGuard(
        [&]() -> std::optional<std::string> {
            for (const TopoDS_Edge& edge : *outlines) {
                addOutlineCurve(edge, letters->height, *found, names, edit, ends);
            }
            return std::nullopt;
        },
        [](const std::string& failure) -> std::optional<std::string> { return failure; });
    if (failed) {
        return Error{text::toValidUtf8(name) + " can't be converted to curves: " + *failed + "."};
    }
    tieOutlineEnds(edit, ends, std::max(letters->height * 1e-5, 1e-7));
    edit.message =
        "Converted " + text::toValidUtf8(name) + " to " + std::to_string(edit.added.size()) + " curves.";
    return edit;
}

void tieOutlineEnds(EditResult& edit, const std::vector<OutlineEnd>& ends, double tolerance)
{
    PointGrid grid(tolerance);
    for (std::size_t i = 0; i < ends.size(); ++i) {
        grid.add(ends[i].position, static_cast<std::int32_t>(i));
    }
    const EntityNames index(edit.entities);
    const auto entityOf = [&](const OutlineEnd& end) -> const Entity* {
        const std::int32_t found = index.find(end.entity);
        return found < 0 ? nullptr : &edit.entities[static_cast<std::size_t>(found)];
    };
    std::unordered_set<std::string> ids;
    for (const Constraint& constraint : edit.constraints) {
        ids.insert(constraint.id);
    }
    std::vector<Constraint> made;
    std::vector<bool> tied(ends.size(), false);
    long long counter = 1;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        if (tied[i]) {
            continue;
        }
        for (const std::int32_t item : grid.near(ends[i].position)) {
            const auto j = static_cast<std::size_t>(item);
            if (j <= i || tied[j] || !(ends[i].position.Distance(ends[j].position) < tolerance)) {
                continue;
            }
            tied[j] = true;
            // Made against the two curves alone: the references name nothing else.
            const Entity* a = entityOf(ends[i]);
            const Entity* b = entityOf(ends[j]);
            if (a == nullptr || b == nullptr) {
                continue;
            }
            std::vector<Entity> pair{*a};
            if (b != a) {
                pair.push_back(*b);
            }
            Result<Constraint> constraint = makeConstraint(
                ConstraintKind::Coincident, {{ends[i].entity, ends[i].part}, {ends[j].entity, ends[j].part}},
                std::nullopt, pair);
            if (!constraint.ok()) {
                continue;
            }
            while (ids.contains("Coincident" + std::to_string(counter))) {
                ++counter;
            }
            constraint->id = "Coincident" + std::to_string(counter);
            ids.insert(constraint->id);
            made.push_back(std::move(*constraint));
        }
    }
    edit.constraints.insert(edit.constraints.end(), std::make_move_iterator(made.begin()),
                            std::make_move_iterator(made.end()));
}

std::size_t removeConstraintsUsing(std::vector<Constraint>& constraints, std::string_view name)
{
    return std::erase_if(constraints, [name](const Constraint& constraint) { return constraint.uses(name); });
}

Geometry translated(const Geometry& geometry, const gp_Vec2d& offset)
{
    gp_Trsf move;
    move.SetTranslation(gp_Vec(offset.X(), offset.Y(), 0.0));
    std::vector<Geometry> pieces = transformGeometry(geometry, move);
    return pieces.size() == 1 ? std::move(pieces.front()) : geometry;
}

}  // namespace cad::sketch
