// The sketch session's Select tool: clicks that select entities (Shift or Control adding and
// removing them with their group), constraints and patterns; the three drags (a dimension's label,
// a point held while the sketch solves, the selected entities moved) and the records their
// releases send; the hover texts; and the double-clicks that ask for an editor.
#include <algorithm>

#include <QLineF>

#include "app/sketcher/sketch_annotations.h"
#include "app/sketcher/sketch_session.h"
#include "core/document/sketch_object.h"
#include "core/sketch/exact_equal.h"
#include "core/sketch/group_entities.h"
#include "core/sketch/named_points.h"
#include "core/sketch/solve.h"
#include "core/sketch/text_to_curves.h"

namespace cad::ui {
namespace {

/// A press becomes a drag once the pointer has travelled this far (pixels).
constexpr double kDragPixels = 3.0;
/// A drag shorter than this moves nothing (millimetres).
constexpr double kNoMove = 1e-9;

bool holdsName(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

QString fromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// "horizontal_distance" as "Horizontal distance".
QString kindText(sketch::ConstraintKind kind)
{
    QString text = fromView(sketch::constraintKindName(kind)).replace('_', ' ');
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text;
}

}  // namespace

void SketchSession::selectClick(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    const SketchObject* sketch = activeSketch();
    if (sketch == nullptr) {
        return;
    }
    if (annotations != nullptr) {
        if (const std::optional<std::string> label = annotations->dimensionLabelAt(position)) {
            selectConstraint(*label);
            drag_ = LabelDrag{*label, position, false, std::nullopt};
            return;
        }
        if (const std::optional<std::string> item = annotations->constraintAt(position, false)) {
            selectConstraint(*item);
            return;
        }
    }
    const bool additive = modifiers.testFlag(Qt::ShiftModifier) || modifiers.testFlag(Qt::ControlModifier);
    const std::optional<Pick> pick = pickAt(position);
    const bool entityPoint = pick && pick->kind == PickKind::Point && pick->reference.entity != "Origin";
    if (entityPoint && !additive) {
        const sketch::Entity* entity = sketch->findEntity(pick->reference.entity);
        const bool grouped =
            entity != nullptr && !entity->group.empty() && !modifiers.testFlag(Qt::AltModifier);
        if (!grouped) {
            drag_ = PointDrag{pick->reference, position, false, std::nullopt};
            selectEntity(pick->reference.entity);
            return;
        }
    }
    if (annotations != nullptr) {
        if (const std::optional<std::string> item = annotations->constraintAt(position, true)) {
            selectConstraint(*item);
            return;
        }
    }
    std::optional<std::string> entity = entityAt(position);
    if (!entity && entityPoint) {
        entity = pick->reference.entity;
    }
    if (additive) {
        if (entity) {
            toggleEntity(*entity);
        }
        return;
    }
    // A plain click on a member of a multiple selection keeps it and drags all of it.
    if (!entity || !holdsName(selection_, *entity)) {
        selectEntity(entity.value_or(std::string()));
    }
    if (entity) {
        beginEntityDrag(position);
    }
}

void SketchSession::toggleEntity(const std::string& name)
{
    const SketchObject* sketch = activeSketch();
    if (sketch == nullptr || sketch->findEntity(name) == nullptr) {
        return;
    }
    if (!selectedConstraint_.empty()) {
        selectConstraint({});
    }
    const std::vector<std::string> members = sketch::groupMates(sketch->entities(), name);
    const bool wasSelected = holdsName(selection_, name);
    if (wasSelected) {
        std::erase_if(selection_,
                      [&members](const std::string& member) { return holdsName(members, member); });
    } else {
        for (const std::string& member : members) {
            if (!holdsName(selection_, member)) {
                selection_.push_back(member);
            }
        }
    }
    selectedEntity_ = selection_.empty() ? std::string() : wasSelected ? selection_.back() : name;
    refresh();
    emit selectionChanged(selectedEntity_);
}

void SketchSession::beginEntityDrag(const QPointF& position)
{
    const SketchObject* sketch = activeSketch();
    const std::optional<gp_Pnt2d> point = pointOnSketch(position);
    if (sketch == nullptr || !point || selection_.empty()) {
        return;
    }
    for (const std::string& name : selection_) {
        const sketch::Entity* entity = sketch->findEntity(name);
        if (entity == nullptr || !entity->source.empty()) {
            return;
        }
    }
    drag_ = EntityDrag{selection_, position, *point, false, gp_Vec2d(0.0, 0.0)};
}

void SketchSession::moveDrag(const QPointF& position)
{
    const SketchObject* sketch = activeSketch();
    const auto travelled = [&position](const QPointF& press) {
        return QLineF(press, position).length() > kDragPixels;
    };
    if (auto* label = std::get_if<LabelDrag>(&drag_)) {
        label->moved = label->moved || travelled(label->pressPosition);
        if (!label->moved || sketch == nullptr || annotations == nullptr) {
            return;
        }
        const sketch::Constraint* constraint = sketch->findConstraint(label->constraint);
        if (constraint == nullptr) {
            return;
        }
        const std::optional<gp_Pnt2d> anchor = sketch::dimensionAnchors(*constraint, sketch->entities());
        const std::optional<gp_Pnt2d> at = pointOnSketch(position);
        if (anchor && at) {
            label->labelPosition = gp_Pnt2d(at->XY() - anchor->XY());
            annotations->setDraggedLabel(label->constraint, label->labelPosition);
        }
    } else if (auto* move = std::get_if<EntityDrag>(&drag_)) {
        move->moved = move->moved || travelled(move->pressPosition);
        const std::optional<gp_Pnt2d> at = move->moved ? pointOnSketch(position) : std::nullopt;
        if (sketch == nullptr || !at) {
            return;
        }
        move->delta = gp_Vec2d(move->pressPoint, *at);
        std::vector<sketch::Entity> moved;
        for (const std::string& name : move->entities) {
            if (const sketch::Entity* entity = sketch->findEntity(name)) {
                sketch::Entity copy = *entity;
                copy.geometry = sketch::translated(entity->geometry, move->delta);
                moved.push_back(std::move(copy));
            }
        }
        showPreview(moved, std::nullopt);
    } else if (auto* point = std::get_if<PointDrag>(&drag_)) {
        point->moved = point->moved || travelled(point->pressPosition);
        const std::optional<SnapResult> snap = snapAt(position);
        if (!point->moved || sketch == nullptr || !snap) {
            return;
        }
        std::vector<sketch::Entity> entities = sketch->entities();
        sketch::SolveOptions options;
        options.drag = sketch::DragTarget{point->reference, snap->x, snap->y};
        if (sketch::solve(entities, sketch->constraints(), options).ok()) {
            point->target = gp_Pnt2d(snap->x, snap->y);
            // What did not move is drawn by the sketch itself: the preview holds what the solve moved.
            const std::vector<sketch::Entity>& before = sketch->entities();
            std::erase_if(entities, [&before, index = std::size_t{0}](const sketch::Entity& entity) mutable {
                const std::size_t i = index++;
                return i < before.size() && sketch::exactlyEqual(entity, before[i]);
            });
            showPreview(entities, std::nullopt);
        }
    }
}

void SketchSession::mouseRelease(const QPointF&, Qt::KeyboardModifiers)
{
    SelectDrag ended = std::exchange(drag_, std::monostate{});
    if (!isActive()) {
        return;
    }
    if (auto* label = std::get_if<LabelDrag>(&ended)) {
        if (annotations != nullptr) {
            annotations->setDraggedLabel({}, std::nullopt);
        }
        if (label->moved && label->labelPosition) {
            runCommand_(CommandRecord("move_dimension")
                            .set("sketch", sketchName_)
                            .set("constraint", label->constraint)
                            .set("x", label->labelPosition->X())
                            .set("y", label->labelPosition->Y()));
        }
    } else if (auto* move = std::get_if<EntityDrag>(&ended)) {
        showPreview({}, std::nullopt);
        if (move->moved && move->delta.Magnitude() > kNoMove) {
            QStringList names;
            for (const std::string& name : move->entities) {
                names << QString::fromStdString(name);
            }
            runCommand_(CommandRecord("move_entities")
                            .set("sketch", sketchName_)
                            .set("entities", names.join(QStringLiteral("; ")).toStdString())
                            .set("x", move->delta.X())
                            .set("y", move->delta.Y()));
        }
    } else if (auto* point = std::get_if<PointDrag>(&ended)) {
        showPreview({}, std::nullopt);
        if (point->moved && point->target) {
            runCommand_(CommandRecord("move_sketch_point")
                            .set("sketch", sketchName_)
                            .set("point", sketch::referenceName(point->reference))
                            .set("x", point->target->X())
                            .set("y", point->target->Y()));
        }
    }
}

QString SketchSession::constraintHoverText(const std::string& name) const
{
    const SketchObject* sketch = activeSketch();
    const sketch::Constraint* constraint = sketch != nullptr ? sketch->findConstraint(name) : nullptr;
    if (constraint == nullptr) {
        return {};
    }
    QStringList references;
    for (const sketch::Reference& reference : constraint->refs) {
        references << QString::fromStdString(sketch::referenceName(reference));
    }
    if (!sketch::constraintHasValue(constraint->kind)) {
        return tr("%1  \u00b7  %2").arg(kindText(constraint->kind), references.join(QStringLiteral(", ")));
    }
    const QString value = constraint->kind == sketch::ConstraintKind::Angle
                              ? QString::number(constraint->value, 'g', 6) + QStringLiteral("\u00b0")
                              : lengthText(constraint->value);
    return tr("%1 %2  \u00b7  %3  \u00b7  double-click to edit")
        .arg(kindText(constraint->kind), value, references.join(QStringLiteral(", ")));
}

void SketchSession::hoverSelect(const QPointF& position)
{
    std::string over;
    if (annotations != nullptr) {
        over = annotations->constraintAt(position, true).value_or(std::string());
    }
    if (over != hoveredConstraint_) {
        hoveredConstraint_ = over;
        if (annotations != nullptr) {
            annotations->setHighlights(hoveredConstraint_, selectedConstraint_);
        }
    }
    const std::string entity = over.empty() ? entityAt(position).value_or(std::string()) : std::string();
    if (entity != hoveredEntity_) {
        hoveredEntity_ = entity;
        refresh();
    }
    QString text;
    if (const SketchObject* sketch = activeSketch()) {
        if (!over.empty()) {
            text = constraintHoverText(over);
        } else if (const sketch::Entity* found = entity.empty() ? nullptr : sketch->findEntity(entity)) {
            text = tr("%1  \u00b7  %2%3")
                       .arg(QString::fromStdString(entity), fromView(sketch::entityKindName(found->geometry)),
                            found->construction ? tr(" (construction)") : QString());
        }
    }
    setHoverText(text);
    emit statusChanged(!over.empty()             ? QString::fromStdString(over)
                       : !hoveredEntity_.empty() ? QString::fromStdString(hoveredEntity_)
                                                 : prompt());
}

bool SketchSession::mouseDoubleClick(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    const SketchObject* sketch = activeSketch();
    if (sketch != nullptr && tool_ == Tool::Select) {
        if (annotations != nullptr) {
            const std::optional<std::string> item = annotations->constraintAt(position, false);
            if (item && sketch->findPattern(*item) != nullptr) {
                emit editPatternRequested(*item);
                return true;
            }
        }
        if (const std::optional<std::string> entity = entityAt(position)) {
            for (const sketch::Pattern& pattern : sketch->patterns()) {
                if (holdsName(pattern.copies, *entity)) {
                    emit editPatternRequested(pattern.id);
                    return true;
                }
            }
        }
    }
    if (sketch != nullptr && (tool_ == Tool::Select || tool_ == Tool::Text)) {
        if (const std::optional<std::string> entity = entityAt(position)) {
            const sketch::Entity* found = sketch->findEntity(*entity);
            if (found != nullptr && std::holds_alternative<sketch::Text>(found->geometry)) {
                selectEntity(*entity);
                emit editTextRequested(*entity);
                return true;
            }
        }
    }
    if (sketch != nullptr && tool_ == Tool::Select && annotations != nullptr) {
        if (const std::optional<std::string> item = annotations->constraintAt(position, true)) {
            const sketch::Constraint* constraint = sketch->findConstraint(*item);
            if (constraint != nullptr && sketch::constraintHasValue(constraint->kind)) {
                selectConstraint(*item);
                emit editDimensionRequested(*item);
                return true;
            }
        }
    }
    return mousePress(position, modifiers);
}

}  // namespace cad::ui
