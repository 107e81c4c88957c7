// The sketch session's editing tools: Fillet and Chamfer round or bevel the corner under the
// cursor, Trim and Extend cut or lengthen the clicked curve, Offset copies picked curves (or whole
// chains) towards the cursor's side, Mirror copies picked entities about a line or an axis. Each
// sends one command; the geometry is the command's.
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/sketcher/sketch_session.h"
#include "core/document/sketch_object.h"
#include "core/sketch/connected_chain.h"
#include "core/sketch/discretize.h"
#include "core/sketch/named_points.h"
#include "core/sketch/offset_entities.h"
#include "core/sketch_commands/sketch_corners.h"

namespace cad::ui {
namespace {

/// An axis this near the cursor is caught by Mirror (pixels).
constexpr double kAxisPixels = 8.0;
/// The smallest offset that is sent (millimetres).
constexpr double kLeastOffset = 1e-6;
/// The preview draws at least this offset so that it can always be drawn (millimetres).
constexpr double kLeastPreviewOffset = 0.001;

std::string joinNames(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names) {
        if (!joined.empty()) {
            joined += "; ";
        }
        joined += name;
    }
    return joined;
}

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void SketchSession::hoverCorner(const QPointF& position)
{
    const SketchObject* sketch = activeSketch();
    const std::optional<Pick> pick = pickAt(position);
    hoverPick_.reset();
    if (sketch != nullptr && pick && pick->kind == PickKind::Point &&
        sketch::findCorner(pick->reference, sketch->entities())) {
        hoverPick_ = pick;
    }
    refresh();
    setHoverText(
        hoverPick_ ? tr("Corner %1").arg(QString::fromStdString(sketch::referenceName(hoverPick_->reference)))
                   : QString());
    emit statusChanged(prompt());
}

void SketchSession::roundCornerAt(const QPointF& position)
{
    const SketchObject* sketch = activeSketch();
    const std::optional<Pick> pick = pickAt(position);
    std::optional<sketch::Corner> corner;
    if (sketch != nullptr && pick && pick->kind == PickKind::Point) {
        corner = sketch::findCorner(pick->reference, sketch->entities());
    }
    if (!corner) {
        emit statusChanged(tr("That isn't a corner where two lines meet") + QStringLiteral("   \u00b7   ") +
                           prompt());
        return;
    }
    const bool fillet = tool_ == Tool::Fillet;
    const std::vector<sketch::Entity>& entities = sketch->entities();
    const auto fits = [&](double size) {
        return sketch::roundCorner(*corner, entities, fillet, size, std::nullopt).ok();
    };
    const auto lineLength = [&](const sketch::Reference& end) {
        const std::optional<std::pair<gp_Pnt2d, gp_Pnt2d>> line = sketch::lineAt({end.entity, {}}, entities);
        return line ? line->first.Distance(line->second) : 0.0;
    };
    const double remembered = fillet ? filletRadius_ : chamferDistance_;
    double value = remembered;
    if (!(remembered > 0.0 && fits(remembered))) {
        // A fifth of the shorter line on the grid, at least one grid step; unrounded when the
        // rounded value does not fit.
        const double g = units::gridFactor(unit_);
        const double fifth = 0.2 * std::min(lineLength(corner->first), lineLength(corner->second));
        value = std::max(std::round(fifth / g) * g, g);
        if (!fits(value)) {
            value = fifth;
        }
    }
    CommandRecord record(fillet ? "sketch_fillet" : "sketch_chamfer");
    record.set("sketch", sketchName_);
    record.set("corner", sketch::referenceName(pick->reference));
    record.set(fillet ? "radius" : "distance", value);
    const std::size_t before = sketch->constraints().size();
    if (!runCommand_(record)) {
        return;
    }
    (fillet ? filletRadius_ : chamferDistance_) = value;
    hoverPick_.reset();
    refresh();
    const SketchObject* after = activeSketch();
    if (after == nullptr || after->constraints().size() <= before) {
        return;
    }
    const sketch::ConstraintKind wanted =
        fillet ? sketch::ConstraintKind::Radius : sketch::ConstraintKind::Distance;
    const std::vector<sketch::Constraint>& constraints = after->constraints();
    for (auto it = constraints.rbegin(); it != constraints.rend(); ++it) {
        if (it->kind == wanted) {
            emit editDimensionRequested(it->id);
            return;
        }
    }
}

std::vector<std::string> SketchSession::offsetGroup(const std::string& entity) const
{
    const SketchObject* sketch = activeSketch();
    if (sketch != nullptr && chainSelection && !shiftAtPress_) {
        return sketch::connectedChain(sketch->entities(), entity);
    }
    return {entity};
}

void SketchSession::editToolInput(const QPointF& position, bool press)
{
    const SketchObject* sketch = activeSketch();
    if (sketch == nullptr) {
        return;
    }
    const std::optional<gp_Pnt2d> c = pointOnSketch(position);
    const std::optional<std::string> e = entityAt(position);

    if (tool_ == Tool::Mirror && mirrorLinePhase_) {
        mirrorLineHover_ = mirrorLineAt(position);
        setHoverText(mirrorLineHover_ ? QString::fromStdString(sketch::referenceName(*mirrorLineHover_))
                                      : QString());
        if (press && mirrorLineHover_) {
            CommandRecord record("mirror");
            record.set("sketch", sketchName_);
            record.set("entities", joinNames(mirrorPicks_));
            record.set("line", sketch::referenceName(*mirrorLineHover_));
            clearEditPicks();
            emit stepChanged();
            runCommand_(record);
        }
        refresh();
        emit statusChanged(prompt());
        return;
    }

    if (tool_ == Tool::Offset && !offsetPicks_.empty() && press && ctrlAtPress_ && e) {
        const std::vector<std::string> group = offsetGroup(*e);
        if (contains(offsetPicks_, *e)) {
            std::erase_if(offsetPicks_, [&](const std::string& name) { return contains(group, name); });
        } else {
            for (const std::string& name : group) {
                if (!contains(offsetPicks_, name)) {
                    offsetPicks_.push_back(name);
                }
            }
        }
        if (offsetPicks_.empty()) {
            showPreview({}, std::nullopt);
        }
        emit stepChanged();
        refresh();
        emit statusChanged(prompt());
        return;
    }

    if (tool_ == Tool::Offset && !offsetPicks_.empty()) {
        const std::optional<OffsetTarget> target = c ? offsetTarget(*c) : std::nullopt;
        if (!target) {
            return;
        }
        const double d = target->distance;
        if (!typedValue("distance")) {
            emit liveValues({{"distance", d}});
        }
        if (!press) {
            previewOffset(*target);
            emit statusChanged(tr("Offset \u00b7 %1   \u00b7   click to place").arg(lengthText(d)));
        } else if (d > kLeastOffset) {
            applyOffset(*target, d);
        }
        return;
    }

    hoveredEntity_ = e.value_or(std::string());
    setHoverText(e ? QString::fromStdString(*e) : QString());
    if (press && e && c) {
        if (tool_ == Tool::Trim || tool_ == Tool::Extend) {
            hoveredEntity_.clear();
            CommandRecord record(tool_ == Tool::Trim ? "trim" : "extend");
            record.set("sketch", sketchName_);
            record.set("entity", *e);
            record.set("x", c->X()).set("y", c->Y());
            runCommand_(record);
        } else if (tool_ == Tool::Offset) {
            for (const std::string& name : offsetGroup(*e)) {
                offsetPicks_.push_back(name);
            }
            emit stepChanged();
        } else if (tool_ == Tool::Mirror) {
            if (contains(mirrorPicks_, *e)) {
                std::erase(mirrorPicks_, *e);
            } else {
                mirrorPicks_.push_back(*e);
            }
        }
    }
    refresh();
    emit statusChanged(prompt());
}

std::optional<SketchSession::OffsetTarget> SketchSession::offsetTarget(const gp_Pnt2d& point) const
{
    const SketchObject* sketch = activeSketch();
    if (sketch == nullptr || offsetPicks_.empty()) {
        return std::nullopt;
    }
    double best = std::numeric_limits<double>::infinity();
    std::optional<gp_Pnt2d> foot;
    for (const std::string& name : offsetPicks_) {
        const sketch::Entity* entity = sketch->findEntity(name);
        if (entity == nullptr) {
            continue;
        }
        for (const sketch::Polyline& polyline : sketch::discretize(entity->geometry, 0.01)) {
            for (std::size_t i = 1; i < polyline.size(); ++i) {
                const gp_XY a = polyline[i - 1].XY();
                const gp_XY ab = polyline[i].XY() - a;
                const double t =
                    std::clamp((point.XY() - a).Dot(ab) / std::max(ab.SquareModulus(), 1e-18), 0.0, 1.0);
                const gp_Pnt2d f(a + t * ab);
                const double distance = f.Distance(point);
                if (distance < best) {
                    best = distance;
                    foot = f;
                }
            }
        }
    }
    if (!foot) {
        return std::nullopt;
    }
    if (const std::optional<double> typed = typedValue("distance")) {
        const gp_Pnt2d side = *typed >= 0.0 ? point : gp_Pnt2d(2.0 * foot->XY() - point.XY());
        if (side.Distance(*foot) <= 1e-9) {
            return std::nullopt;
        }
        return OffsetTarget{side, std::abs(*typed)};
    }
    return OffsetTarget{point, best};
}

void SketchSession::previewOffset(const OffsetTarget& target)
{
    const SketchObject* sketch = activeSketch();
    std::vector<sketch::Entity> shown;
    if (sketch != nullptr) {
        const Result<sketch::EditResult> copies =
            sketch::offsetEntities(sketch->entities(), sketch->constraints(), offsetPicks_,
                                   std::max(target.distance, kLeastPreviewOffset), target.side);
        if (copies.ok()) {
            for (const std::string& name : copies.value().added) {
                if (const sketch::Entity* entity = sketch::findEntity(copies.value().entities, name)) {
                    shown.push_back(*entity);
                }
            }
        }
    }
    showPreview(shown, std::nullopt);
}

void SketchSession::applyOffset(const OffsetTarget& target, double distance)
{
    const SketchObject* sketch = activeSketch();
    if (sketch == nullptr) {
        return;
    }
    const std::size_t before = sketch->entities().size();
    const std::string entities = joinNames(offsetPicks_);
    const bool typed = typedValue("distance").has_value();
    offsetPicks_.clear();
    typedValues_.clear();
    showPreview({}, std::nullopt);
    emit stepChanged();
    CommandRecord record("offset");
    record.set("sketch", sketchName_);
    record.set("entities", entities);
    record.set("distance", distance);
    record.set("x", target.side.X()).set("y", target.side.Y());
    const bool done = runCommand_(record);
    const SketchObject* after = activeSketch();
    if (done && !typed && after != nullptr && after->entities().size() > before) {
        std::vector<std::string> added;
        for (std::size_t i = before; i < after->entities().size(); ++i) {
            added.push_back(after->entities()[i].name);
        }
        for (const sketch::Constraint& constraint : after->constraints()) {
            if (constraint.kind != sketch::ConstraintKind::Distance) {
                continue;
            }
            if (std::any_of(added.begin(), added.end(),
                            [&](const std::string& name) { return constraint.uses(name); })) {
                emit editDimensionRequested(constraint.id);
                break;
            }
        }
    }
    refresh();
    emit statusChanged(prompt());
}

std::optional<sketch::Reference> SketchSession::mirrorLineAt(const QPointF& position) const
{
    if (const std::optional<Pick> pick = pickAt(position); pick && pick->kind == PickKind::Line) {
        return pick->reference;
    }
    const std::optional<gp_Pnt2d> q = pointOnSketch(position);
    if (!q) {
        return std::nullopt;
    }
    const double w = pixelSize(position);
    if (std::abs(q->Y()) < kAxisPixels * w) {
        return sketch::Reference{"XAxis", {}};
    }
    if (std::abs(q->X()) < kAxisPixels * w) {
        return sketch::Reference{"YAxis", {}};
    }
    return std::nullopt;
}

void SketchSession::clearEditPicks()
{
    offsetPicks_.clear();
    mirrorPicks_.clear();
    mirrorLinePhase_ = false;
    mirrorLineHover_.reset();
}

}  // namespace cad::ui
