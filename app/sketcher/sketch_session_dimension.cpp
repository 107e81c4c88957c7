// The sketch session's Dimension and Constraint tools: the picks each click adds, the pick
// sequences that make each constraint kind, the dimension a pick sequence makes and the placing of
// its label (which may turn a distance between two points into a horizontal or vertical one), the
// hover that previews a line's length, and the highlight of picked points and curves.
#include <algorithm>
#include <cmath>

#include <AIS_InteractiveContext.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include "app/rendering/viewport.h"
#include "app/sketcher/sketch_annotations.h"
#include "app/sketcher/sketch_session.h"
#include "core/base/kernel_error.h"
#include "core/document/sketch_object.h"
#include "core/sketch/entity_edges.h"
#include "core/sketch/named_points.h"
#include "core/sketch/sketch_plane.h"

namespace cad::ui {
namespace {

using sketch::ConstraintKind;

/// The letter of a pick kind in a pattern: P point, L line, C circle or arc, W any other curve.
char pickLetter(PickKind kind)
{
    return "PLCW"[static_cast<int>(kind)];
}

bool isAxis(const sketch::Reference& reference)
{
    return reference.part.empty() && (reference.entity == "XAxis" || reference.entity == "YAxis");
}

}  // namespace

std::vector<std::string> SketchSession::constraintPatterns(sketch::ConstraintKind kind)
{
    switch (kind) {
        case ConstraintKind::Fix:
            return {"P", "L", "C", "W"};
        case ConstraintKind::Coincident:
            return {"PP", "PL", "PC", "LP", "CP"};
        case ConstraintKind::Horizontal:
        case ConstraintKind::Vertical:
            return {"L", "PP"};
        case ConstraintKind::Parallel:
        case ConstraintKind::Perpendicular:
        case ConstraintKind::Collinear:
            return {"LL"};
        case ConstraintKind::Equal:
            return {"LL", "CC"};
        case ConstraintKind::Concentric:
            return {"CC"};
        case ConstraintKind::Midpoint:
            return {"PL", "LP"};
        case ConstraintKind::Tangent:
            return {"LC", "CL", "CC"};
        case ConstraintKind::Symmetric:
            return {"PPL"};
        default:
            return {};
    }
}

void SketchSession::constraintPick(const std::optional<Pick>& pick)
{
    if (!pick) {
        return;
    }
    std::string signature;
    for (const Pick& picked : picks_) {
        signature += pickLetter(picked.kind);
    }
    signature += pickLetter(pick->kind);
    bool fits = false;
    bool complete = false;
    for (const std::string& pattern : constraintPatterns(constraintKind_)) {
        fits = fits || pattern.starts_with(signature);
        complete = complete || pattern == signature;
    }
    if (!fits) {
        emit statusChanged(tr("That can't be used here   \u00b7   ") + constraintPrompt());
        return;
    }
    picks_.push_back(*pick);
    if (complete) {
        std::vector<sketch::Reference> references;
        for (const Pick& picked : picks_) {
            references.push_back(picked.reference);
        }
        picks_.clear();
        addConstraint(constraintKind_, references, std::nullopt, std::nullopt);
    }
    refresh();
    emit statusChanged(constraintPrompt());
}

void SketchSession::dimensionPick(const std::optional<Pick>& pick)
{
    const SketchObject* sketch = activeSketch();
    if (sketch == nullptr) {
        return;
    }
    if (picks_.empty()) {
        if (pick && pick->kind == PickKind::Circle) {
            const sketch::Entity* entity = sketch->findEntity(pick->reference.entity);
            const bool arc = entity != nullptr && std::holds_alternative<sketch::Arc>(entity->geometry);
            beginDimensionPlacement(arc ? ConstraintKind::Radius : ConstraintKind::Diameter,
                                    {pick->reference});
        } else if (pick && (pick->kind == PickKind::Point || pick->kind == PickKind::Line)) {
            picks_.push_back(*pick);
            refresh();
            emit statusChanged(prompt());
        }
        return;
    }
    const Pick first = picks_.front();
    if (first.kind == PickKind::Line) {
        if (!pick) {
            if (isAxis(first.reference)) {
                return;
            }
            pendingDimension_ = PendingDimension{ConstraintKind::Length, {first.reference}, false};
            picks_.clear();
            placeDimension(cursor_);
        } else if (pick->kind == PickKind::Line && !(pick->reference == first.reference)) {
            const auto a = sketch::lineAt(first.reference, sketch->entities());
            const auto b = sketch::lineAt(pick->reference, sketch->entities());
            bool parallel = true;
            if (a && b) {
                const gp_Vec2d d1(a->first, a->second);
                const gp_Vec2d d2(b->first, b->second);
                parallel = std::abs(d1.Crossed(d2)) <= d1.Magnitude() * d2.Magnitude() * 1e-6;
            }
            beginDimensionPlacement(parallel ? ConstraintKind::Distance : ConstraintKind::Angle,
                                    {first.reference, pick->reference});
        } else if (pick->kind == PickKind::Point) {
            beginDimensionPlacement(ConstraintKind::Distance, {pick->reference, first.reference});
        }
        return;
    }
    if (first.kind == PickKind::Point && pick && !(pick->reference == first.reference) &&
        (pick->kind == PickKind::Point || pick->kind == PickKind::Line)) {
        beginDimensionPlacement(ConstraintKind::Distance, {first.reference, pick->reference});
        if (pick->kind == PickKind::Point && pendingDimension_) {
            pendingDimension_->axisFollowsLabel = true;
            if (annotations != nullptr) {
                annotations->setDimensionPreview(dimensionPreview(*pendingDimension_, cursor_));
            }
        }
    }
}

void SketchSession::beginDimensionPlacement(sketch::ConstraintKind kind,
                                            const std::vector<sketch::Reference>& references)
{
    picks_.clear();
    pendingDimension_ = PendingDimension{kind, references, false};
    refresh();
    if (annotations != nullptr) {
        annotations->setDimensionPreview(dimensionPreview(*pendingDimension_, cursor_));
    }
    emit statusChanged(tr("Dimension \u00b7 click to place it"));
}

std::optional<sketch::Constraint> SketchSession::dimensionPreview(const PendingDimension& pending,
                                                                  const QPointF& position) const
{
    const SketchObject* sketch = activeSketch();
    if (sketch == nullptr) {
        return std::nullopt;
    }
    const std::vector<sketch::Entity>& entities = sketch->entities();
    ConstraintKind kind = pending.kind;
    const std::optional<gp_Pnt2d> c = pointOnSketch(position);
    if (pending.axisFollowsLabel && c && pending.references.size() == 2) {
        const std::optional<gp_Pnt2d> p0 = sketch::pointAt(pending.references[0], entities);
        const std::optional<gp_Pnt2d> p1 = sketch::pointAt(pending.references[1], entities);
        if (p0 && p1) {
            const double least = std::max(p0->Distance(*p1), 1.0) * 1e-6;
            const bool insideY = c->Y() >= std::min(p0->Y(), p1->Y()) && c->Y() <= std::max(p0->Y(), p1->Y());
            const bool insideX = c->X() >= std::min(p0->X(), p1->X()) && c->X() <= std::max(p0->X(), p1->X());
            if (insideY && !insideX && std::abs(p0->Y() - p1->Y()) > least) {
                kind = ConstraintKind::VerticalDistance;
            } else if (!insideY && insideX && std::abs(p0->X() - p1->X()) > least) {
                kind = ConstraintKind::HorizontalDistance;
            }
        }
    }
    Result<sketch::Constraint> made =
        sketch::makeConstraint(kind, pending.references, std::nullopt, entities);
    if (!made.ok()) {
        return std::nullopt;
    }
    sketch::Constraint constraint = made.value();
    const std::optional<gp_Pnt2d> anchor = sketch::dimensionAnchors(constraint, entities);
    if (anchor && c) {
        constraint.label = gp_Pnt2d(c->XY() - anchor->XY());
    }
    return constraint;
}

void SketchSession::placeDimension(const QPointF& position)
{
    if (!pendingDimension_) {
        return;
    }
    const PendingDimension taken = *std::exchange(pendingDimension_, std::nullopt);
    const std::optional<sketch::Constraint> preview = dimensionPreview(taken, position);
    if (annotations != nullptr) {
        annotations->setDimensionPreview(std::nullopt);
    }
    refresh();
    const SketchObject* sketch = activeSketch();
    const std::size_t before = sketch != nullptr ? sketch->constraints().size() : 0;
    const ConstraintKind kind = preview ? preview->kind : taken.kind;
    if (addConstraint(kind, taken.references, std::nullopt, preview ? preview->label : std::nullopt)) {
        sketch = activeSketch();
        if (sketch != nullptr && sketch->constraints().size() > before) {
            emit editDimensionRequested(sketch->constraints().back().id);
        }
    }
    emit statusChanged(prompt());
}

void SketchSession::hoverPicks(const QPointF& position)
{
    if (tool_ == Tool::Dimension && pendingDimension_) {
        if (annotations != nullptr) {
            annotations->setDimensionPreview(dimensionPreview(*pendingDimension_, position));
        }
        return;
    }
    hoverPick_ = pickAt(position);
    if (tool_ == Tool::Dimension && annotations != nullptr && picks_.size() == 1 &&
        picks_.front().kind == PickKind::Line) {
        const Pick& first = picks_.front();
        const bool other = hoverPick_ && !(hoverPick_->reference == first.reference) &&
                           (hoverPick_->kind == PickKind::Point || hoverPick_->kind == PickKind::Line);
        if (other || isAxis(first.reference)) {
            annotations->setDimensionPreview(std::nullopt);
        } else {
            annotations->setDimensionPreview(dimensionPreview(
                PendingDimension{ConstraintKind::Length, {first.reference}, false}, position));
        }
    }
    const QString over =
        hoverPick_ ? QString::fromStdString(sketch::referenceName(hoverPick_->reference)) : QString();
    setHoverText(over);
    refresh();
    emit statusChanged(over.isEmpty() ? prompt() : over + QStringLiteral("   \u00b7   ") + prompt());
}

void SketchSession::showReferenceHighlight(const Handle(AIS_Shape) & presentation,
                                           const std::vector<sketch::Reference>& references)
{
    if (presentation.IsNull()) {
        return;
    }
    const SketchObject* sketch = activeSketch();
    TopoDS_Compound compound;
    TopoDS_Builder builder;
    builder.MakeCompound(compound);
    if (sketch != nullptr) {
        const gp_Ax3& plane = sketch->frame();
        const std::vector<sketch::Entity>& entities = sketch->entities();
        geometry::withKernelGuard(
            [&] {
                const auto edge = [&](const gp_Pnt2d& a, const gp_Pnt2d& b) {
                    if (a.Distance(b) > 1e-9) {
                        builder.Add(compound, BRepBuilderAPI_MakeEdge(sketch::toWorld(plane, a),
                                                                      sketch::toWorld(plane, b))
                                                  .Edge());
                    }
                };
                for (const sketch::Reference& reference : references) {
                    if (reference.entity == "XAxis" && reference.part.empty()) {
                        edge(gp_Pnt2d(-axisLength_, 0.0), gp_Pnt2d(axisLength_, 0.0));
                    } else if (reference.entity == "YAxis" && reference.part.empty()) {
                        edge(gp_Pnt2d(0.0, -axisLength_), gp_Pnt2d(0.0, axisLength_));
                    } else if (const auto point = sketch::pointAt(reference, entities)) {
                        builder.Add(compound,
                                    BRepBuilderAPI_MakeVertex(sketch::toWorld(plane, *point)).Vertex());
                    } else if (const auto line = sketch::lineAt(reference, entities)) {
                        edge(line->first, line->second);
                    } else if (const sketch::Entity* entity = sketch->findEntity(reference.entity)) {
                        const TopoDS_Shape curves = sketch::curvesCompound(plane, {*entity}, true);
                        if (!curves.IsNull()) {
                            builder.Add(compound, curves);
                        }
                    }
                }
                return true;
            },
            [](const std::string&) { return false; });
    }
    presentation->SetShape(compound);
    viewport_.context()->Redisplay(presentation, Standard_False);
}

}  // namespace cad::ui
