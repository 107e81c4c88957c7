// The drawing steps of the sketch session: adding clicked points, finishing an entity with its
// automatic constraints as one undo step, the line chain, the rectangles sent as four lines, and
// the constraints tried on a copy of the sketch first.
#include <cmath>
#include <cstdint>
#include <string>

#include "app/sketcher/sketch_session.h"
#include "core/document/sketch_object.h"
#include "core/sketch/freedom.h"
#include "core/sketch/named_points.h"
#include "core/sketch_commands/point_list.h"

namespace cad::ui {
namespace {

/// Points closer than this are one point (millimetres).
constexpr double kSameStepPoint = 1e-9;
/// A new point lies on a step pick within this (millimetres).
constexpr double kOnPick = 1e-7;

double toAngle(const gp_Pnt2d& from, const gp_Pnt2d& to)
{
    return sketch::toDegrees(std::atan2(to.Y() - from.Y(), to.X() - from.X()));
}

}  // namespace

StepState SketchSession::stepState() const
{
    StepState state;
    state.tool = tool_;
    state.points = stepPoints_;
    state.typed = typedValues_;
    if (cursorSnap_) {
        state.cursorSnapped = cursorSnap_->snapped;
    }
    state.arcSweep = arcSweep_;
    state.polygonSides = polygonSides_;
    return state;
}

std::optional<sketch::Geometry> SketchSession::stepGeometry(const gp_Pnt2d& q) const
{
    return ui::stepGeometry(stepState(), q);
}

void SketchSession::addStepPoint(const gp_Pnt2d& point, const std::optional<sketch::Reference>& reference)
{
    if (!stepPoints_.empty() && point.Distance(stepPoints_.back()) <= kSameStepPoint) {
        return;
    }
    stepPoints_.push_back(point);
    if (reference) {
        stepPicks_.push_back({point, *reference});
    }
    typedValues_.clear();
    if (tool_ == Tool::CenterArc && stepPoints_.size() == 2) {
        arcSweep_ = 0.0;
        arcLastAngle_ = toAngle(stepPoints_[0], stepPoints_[1]);
    }
    emit stepChanged();
}

gp_Pnt2d SketchSession::nextPoint(const gp_Pnt2d& point) const
{
    const std::optional<sketch::Geometry> geometry = stepGeometry(point);
    if (geometry) {
        if (const auto* line = std::get_if<sketch::Line>(&*geometry)) {
            return line->end;
        }
    }
    return point;
}

CommandRecord SketchSession::entityRecord(const sketch::Geometry& geometry)
{
    CommandRecord record;
    std::visit(
        [&record](const auto& shape) {
            using T = std::decay_t<decltype(shape)>;
            if constexpr (std::is_same_v<T, sketch::Line>) {
                record = CommandRecord("add_line");
                record.set("x1", shape.start.X()).set("y1", shape.start.Y());
                record.set("x2", shape.end.X()).set("y2", shape.end.Y());
            } else if constexpr (std::is_same_v<T, sketch::Circle>) {
                record = CommandRecord("add_circle");
                record.set("cx", shape.center.X()).set("cy", shape.center.Y()).set("radius", shape.radius);
            } else if constexpr (std::is_same_v<T, sketch::Rectangle>) {
                record = CommandRecord("add_rectangle");
                record.set("x1", shape.x).set("y1", shape.y);
                record.set("x2", shape.x + shape.width).set("y2", shape.y + shape.height);
            } else if constexpr (std::is_same_v<T, sketch::Point>) {
                record = CommandRecord("add_point");
                record.set("x", shape.position.X()).set("y", shape.position.Y());
            } else if constexpr (std::is_same_v<T, sketch::Arc>) {
                record = CommandRecord("add_arc");
                record.set("cx", shape.center.X()).set("cy", shape.center.Y()).set("radius", shape.radius);
                record.set("start_angle", shape.startAngle).set("sweep_angle", shape.sweepAngle);
            } else if constexpr (std::is_same_v<T, sketch::Polygon>) {
                record = CommandRecord("add_polygon");
                record.set("cx", shape.center.X()).set("cy", shape.center.Y());
                record.set("sides", static_cast<std::int64_t>(shape.sides));
                record.set("radius", shape.radius).set("rotation", shape.rotation);
            } else if constexpr (std::is_same_v<T, sketch::Spline>) {
                record = CommandRecord("add_spline");
                record.set("points", sketch::formatPointList(shape.points));
                if (shape.closed) {
                    record.set("closed", true);
                }
            } else if constexpr (std::is_same_v<T, sketch::Slot>) {
                record = CommandRecord("add_slot");
                record.set("x1", shape.start.X()).set("y1", shape.start.Y());
                record.set("x2", shape.end.X()).set("y2", shape.end.Y()).set("width", shape.width);
            } else if constexpr (std::is_same_v<T, sketch::Text>) {
                record = CommandRecord("add_text");
                record.set("text", shape.text).set("x", shape.position.X()).set("y", shape.position.Y());
            }
        },
        geometry);
    return record;
}

bool SketchSession::runEntity(CommandRecord record, bool construction)
{
    CommandRecord sent(record.name);
    sent.set("sketch", sketchName_);
    for (CommandRecord::Argument& argument : record.arguments) {
        sent.arguments.push_back(std::move(argument));
    }
    if (construction) {
        sent.set("construction", true);
    }
    return runCommand_(sent);
}

std::string SketchSession::lastEntityName() const
{
    const SketchObject* sketch = activeSketch();
    return sketch != nullptr && !sketch->entities().empty() ? sketch->entities().back().name : std::string();
}

bool SketchSession::finishStep(const sketch::Geometry& geometry, const std::optional<SnapResult>& snap)
{
    if (!sketch::checkEntity(geometry).ok()) {
        return false;
    }
    if (undoGroup) {
        undoGroup(true);
    }
    bool result = false;
    const auto* rectangle = std::get_if<sketch::Rectangle>(&geometry);
    if (rectangle != nullptr && tool_ == Tool::Rectangle) {
        result = addRectangleLines(*rectangle, snap);
    } else if (rectangle != nullptr && tool_ == Tool::CenterRectangle && !stepPoints_.empty()) {
        result = addCenterRectangle(*rectangle, stepPoints_.front(), snap);
    } else if (runEntity(entityRecord(geometry), constructionMode_)) {
        const std::string added = lastEntityName();
        const auto* line = std::get_if<sketch::Line>(&geometry);
        if (!added.empty()) {
            const std::vector<sketch::Reference> whole{{added, {}}};
            constrainToPicks({added}, snap);
            if (tool_ == Tool::Line) {
                if (const std::optional<double> length = typedValue("length")) {
                    tryAutoConstraint(sketch::ConstraintKind::Length, whole, std::abs(*length));
                }
            }
            if (tool_ == Tool::Circle) {
                if (const std::optional<double> diameter = typedValue("diameter")) {
                    tryAutoConstraint(sketch::ConstraintKind::Diameter, whole, std::abs(*diameter));
                }
            }
            if (line != nullptr) {
                const double dx = line->end.X() - line->start.X();
                const double dy = line->end.Y() - line->start.Y();
                const double tolerance = std::max(std::hypot(dx, dy), 1.0) * 1e-9;
                if (std::abs(dy) <= tolerance) {
                    tryAutoConstraint(sketch::ConstraintKind::Horizontal, whole, std::nullopt);
                } else if (std::abs(dx) <= tolerance) {
                    tryAutoConstraint(sketch::ConstraintKind::Vertical, whole, std::nullopt);
                }
            }
        }
        if (line != nullptr && tool_ == Tool::Line) {
            const bool closed = chainStart_ && line->end.Distance(*chainStart_) <= kSameStepPoint;
            stepPoints_ = {line->end};
            typedValues_.clear();
            stepPicks_.clear();
            if (!added.empty()) {
                stepPicks_.push_back({line->end, {added, "end"}});
            }
            emit stepChanged();
            if (closed) {
                clearStep();
            }
        } else {
            if (const auto* polygon = std::get_if<sketch::Polygon>(&geometry)) {
                polygonSides_ = polygon->sides;
            }
            clearStep();
        }
        result = true;
    }
    if (undoGroup) {
        undoGroup(false);
    }
    return result;
}

bool SketchSession::finishSpline()
{
    if (tool_ != Tool::Spline || stepPoints_.size() < 2) {
        return false;
    }
    const bool result = finishStep(sketch::Spline{stepPoints_, false}, std::nullopt);
    updateStepPreview(cursorSnap_);
    return result;
}

void SketchSession::constrainToPicks(const std::vector<std::string>& names,
                                     const std::optional<SnapResult>& snap)
{
    std::vector<StepPick> picks = stepPicks_;
    if (snap && snap->reference) {
        picks.push_back({gp_Pnt2d(snap->x, snap->y), *snap->reference});
    }
    for (const StepPick& pick : picks) {
        if (std::find(names.begin(), names.end(), pick.reference.entity) != names.end()) {
            continue;
        }
        const SketchObject* sketch = activeSketch();
        if (sketch == nullptr) {
            return;
        }
        bool tied = false;
        for (const std::string& name : names) {
            const sketch::Entity* entity = sketch->findEntity(name);
            if (entity == nullptr) {
                continue;
            }
            for (const sketch::NamedPoint& point : sketch::namedPoints(*entity)) {
                if (point.position.Distance(pick.point) <= kOnPick) {
                    tryAutoConstraint(sketch::ConstraintKind::Coincident, {point.reference, pick.reference},
                                      std::nullopt);
                    tied = true;
                    break;
                }
            }
            if (tied) {
                break;
            }
        }
    }
}

bool SketchSession::addRectangleLines(const sketch::Rectangle& rectangle,
                                      const std::optional<SnapResult>& snap)
{
    const std::array<gp_Pnt2d, 4> corners = rectangle.corners();
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < 4; ++i) {
        const gp_Pnt2d& from = corners[i];
        const gp_Pnt2d& to = corners[(i + 1) % 4];
        if (!runEntity(entityRecord(sketch::Line{from, to}), constructionMode_) ||
            activeSketch() == nullptr) {
            clearStep();
            return false;
        }
        lines.push_back(lastEntityName());
    }
    for (std::size_t i = 0; i < 4; ++i) {
        tryAutoConstraint(sketch::ConstraintKind::Coincident,
                          {{lines[i], "end"}, {lines[(i + 1) % 4], "start"}}, std::nullopt);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        tryAutoConstraint(i % 2 == 0 ? sketch::ConstraintKind::Horizontal : sketch::ConstraintKind::Vertical,
                          {{lines[i], {}}}, std::nullopt);
    }
    constrainToPicks(lines, snap);
    if (const std::optional<double> width = typedValue("width")) {
        tryAutoConstraint(sketch::ConstraintKind::Length, {{lines[0], {}}}, std::abs(*width));
    }
    if (const std::optional<double> height = typedValue("height")) {
        tryAutoConstraint(sketch::ConstraintKind::Length, {{lines[1], {}}}, std::abs(*height));
    }
    clearStep();
    return true;
}

bool SketchSession::addCenterRectangle(const sketch::Rectangle& rectangle, const gp_Pnt2d& center,
                                       const std::optional<SnapResult>& snap)
{
    std::vector<StepPick> kept;
    for (const StepPick& pick : stepPicks_) {
        if (pick.point.Distance(center) <= kSameStepPoint) {
            kept.push_back(pick);
        }
    }
    stepPicks_.clear();
    const SketchObject* before = activeSketch();
    const std::size_t count = before != nullptr ? before->entities().size() : 0;
    if (!addRectangleLines(rectangle, snap)) {
        return false;
    }
    const SketchObject* sketch = activeSketch();
    if (sketch == nullptr || sketch->entities().size() < count + 4) {
        return false;
    }
    std::array<std::string, 4> sides;
    for (std::size_t i = 0; i < 4; ++i) {
        sides[i] = sketch->entities()[count + i].name;
    }
    const std::array<gp_Pnt2d, 4> corners = rectangle.corners();
    std::array<std::string, 2> diagonals;
    for (std::size_t i = 0; i < 2; ++i) {
        if (!runEntity(entityRecord(sketch::Line{corners[i], corners[i + 2]}), true) ||
            activeSketch() == nullptr) {
            return false;
        }
        diagonals[i] = lastEntityName();
    }
    if (!runEntity(entityRecord(sketch::Point{center}), false) || activeSketch() == nullptr) {
        return false;
    }
    const std::string point = lastEntityName();
    using sketch::ConstraintKind;
    tryAutoConstraint(ConstraintKind::Coincident, {{diagonals[0], "start"}, {sides[0], "start"}},
                      std::nullopt);
    tryAutoConstraint(ConstraintKind::Coincident, {{diagonals[0], "end"}, {sides[2], "start"}}, std::nullopt);
    tryAutoConstraint(ConstraintKind::Coincident, {{diagonals[1], "start"}, {sides[1], "start"}},
                      std::nullopt);
    tryAutoConstraint(ConstraintKind::Coincident, {{diagonals[1], "end"}, {sides[3], "start"}}, std::nullopt);
    tryAutoConstraint(ConstraintKind::Midpoint, {{point, {}}, {diagonals[0], {}}}, std::nullopt);
    tryAutoConstraint(ConstraintKind::Midpoint, {{point, {}}, {diagonals[1], {}}}, std::nullopt);
    stepPicks_ = kept;
    constrainToPicks({point}, std::nullopt);
    stepPicks_.clear();
    return true;
}

bool SketchSession::tryAutoConstraint(sketch::ConstraintKind kind,
                                      const std::vector<sketch::Reference>& references,
                                      std::optional<double> value)
{
    const SketchObject* sketch = activeSketch();
    if (sketch == nullptr) {
        return false;
    }
    std::vector<sketch::Entity> entities = sketch->entities();
    std::vector<sketch::Constraint> constraints = sketch->constraints();
    Result<sketch::Constraint> made = sketch::makeConstraint(kind, references, value, entities);
    if (!made.ok()) {
        return false;
    }
    if (!sketch::checkAddConstraint(entities, constraints, made.value()).ok()) {
        return false;
    }
    return addConstraint(kind, references, value, std::nullopt);
}

bool SketchSession::addConstraint(sketch::ConstraintKind kind,
                                  const std::vector<sketch::Reference>& references,
                                  std::optional<double> value, std::optional<gp_Pnt2d> label)
{
    CommandRecord record("add_constraint");
    record.set("sketch", sketchName_);
    record.set("type", std::string(sketch::constraintKindName(kind)));
    static const char* const keys[] = {"a", "b", "c"};
    for (std::size_t i = 0; i < references.size() && i < 3; ++i) {
        record.set(keys[i], sketch::referenceName(references[i]));
    }
    if (value) {
        record.set("value", *value);
    }
    if (label) {
        record.set("label_x", label->X()).set("label_y", label->Y());
    }
    return runCommand_(record);
}

}  // namespace cad::ui
