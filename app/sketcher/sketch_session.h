// The sketch session: the 3D view's tool while one sketch of the document is edited. It keeps
// the drawing step under way (points clicked, values typed, snapped references), draws its own
// overlay (axes, origin, preview, snap marker, highlights), tells the window what to show through
// signals (prompt and status, live values, selection), and sends every finished step as command
// records through the runner its owner gives it: an entity and its automatic constraints form
// one undo step.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QObject>
#include <QPointF>
#include <QString>

#include <AIS_InteractiveObject.hxx>
#include <AIS_Shape.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec2d.hxx>

#include "app/rendering/viewport_tool.h"
#include "app/sketcher/dimension_fields.h"
#include "app/sketcher/step_geometry.h"
#include "core/base/units.h"
#include "core/commands/command_record.h"
#include "core/sketch/constraint.h"

class AIS_Point;

namespace cad {
class Document;
class SketchObject;
}  // namespace cad
namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

class SketchAnnotations;
class SketchScreen;

/// Where the cursor is caught: a sketch point (millimetres); snapped when a point or curve caught
/// it (else a grid position); the point or curve that did, absent for the grid.
struct SnapResult {
    double x = 0.0;
    double y = 0.0;
    bool snapped = false;
    std::optional<sketch::Reference> reference;
};

/// A clicked step point and the reference it was snapped to.
struct StepPick {
    gp_Pnt2d point;
    sketch::Reference reference;
};

/// What a pick caught: a point, a line (a line, rectangle side, polygon edge or axis), a circle or
/// arc, or any other curve.
enum class PickKind : std::int32_t { Point = 0, Line = 1, Circle = 2, Other = 3 };

/// A point or curve under the cursor, as the dimension and constraint tools collect them.
struct Pick {
    sketch::Reference reference;
    PickKind kind = PickKind::Point;
};

/// A dimension whose references are complete and whose label the next click places.
struct PendingDimension {
    sketch::ConstraintKind kind = sketch::ConstraintKind::Distance;
    std::vector<sketch::Reference> references;
    /// The placement may turn a distance between two points into a horizontal or vertical one.
    bool axisFollowsLabel = false;
};

/// The Select tool's drags; each remembers the sketch its press was made in.
struct EntityDrag {
    std::vector<std::string> entities;
    QPointF pressPosition;
    gp_Pnt2d pressPoint;
    bool moved = false;
    gp_Vec2d delta{0.0, 0.0};  ///< millimetres
};
struct PointDrag {
    sketch::Reference reference;
    QPointF pressPosition;
    bool moved = false;
    std::optional<gp_Pnt2d> target;  ///< the last position the solver accepted
};
struct LabelDrag {
    std::string constraint;
    QPointF pressPosition;
    bool moved = false;
    std::optional<gp_Pnt2d> labelPosition;  ///< offset from the dimension's anchor, millimetres
};
using SelectDrag = std::variant<std::monostate, EntityDrag, PointDrag, LabelDrag>;

/// A box in sketch coordinates (millimetres).
struct SketchBox {
    double xmin = 0.0;
    double ymin = 0.0;
    double xmax = 0.0;
    double ymax = 0.0;
};

class SketchSession : public QObject, public rendering::ViewportTool {
    Q_OBJECT

public:
    using Tool = SketchTool;
    using CommandRunner = std::function<bool(const CommandRecord&)>;

    /// Inactive until `start`; `runCommand` runs one record and answers whether it succeeded.
    SketchSession(Document& document, rendering::Viewport& viewport, CommandRunner runCommand,
                  QObject* parent = nullptr);
    ~SketchSession() override;

    /// Called with true before and false after a step that sends several records.
    std::function<void(bool)> undoGroup;
    /// The overlay that draws the constraints and dimensions; may stay null.
    SketchAnnotations* annotations = nullptr;

    // ---- Editing ----------------------------------------------------------------------------

    /// Begins editing the named sketch; nothing (and no signal) when it names no sketch.
    void start(const std::string& name);
    /// Ends editing; nothing while inactive.
    void stop();
    bool isActive() const { return !sketchName_.empty(); }
    const std::string& sketchName() const { return sketchName_; }
    /// The edited sketch, looked up by name at every call; null while inactive or when gone.
    SketchObject* activeSketch() const;

    void setTool(Tool tool);
    Tool tool() const { return tool_; }
    /// Escape: drops the innermost pending thing; false when there was nothing to drop.
    bool cancelStep();
    /// Finishes the step, or places its next point, from the typed values; true when it did.
    bool commitTypedValues();
    void setTypedValues(const std::map<std::string, double>& values);
    const std::map<std::string, double>& typedValues() const { return typedValues_; }
    std::optional<double> typedValue(const std::string& key) const;
    void setConstructionMode(bool on);
    bool constructionMode() const { return constructionMode_; }
    void setUnit(units::Length unit);
    units::Length unit() const { return unit_; }
    /// Turns the view to look straight at the sketch plane, framing `framingBounds`.
    void lookAt();
    /// The value fields of the tool and step.
    std::vector<DimensionFields::Field> liveFields() const;
    /// Highlights drawn again and the selection pruned of what is gone.
    void refresh();
    void selectEntity(const std::string& name);
    void selectConstraint(const std::string& name);
    const std::string& selectedEntity() const { return selectedEntity_; }
    const std::vector<std::string>& selection() const { return selection_; }
    const std::string& selectedConstraint() const { return selectedConstraint_; }
    int constraintKind() const { return static_cast<int>(constraintKind_); }
    void setConstraintKind(int kind) { constraintKind_ = static_cast<sketch::ConstraintKind>(kind); }
    const std::string& hoveredConstraint() const { return hoveredConstraint_; }

    // ---- Dimension and constraint tools -------------------------------------------------------

    const std::vector<Pick>& picks() const { return picks_; }
    const std::optional<PendingDimension>& pendingDimension() const { return pendingDimension_; }
    /// The pick sequences, as letters P (point), L (line), C (circle or arc), W (other curve), that
    /// make a constraint of the kind, in the order they are tried.
    static std::vector<std::string> constraintPatterns(sketch::ConstraintKind kind);
    /// The point under the cursor, else the curve piece, else (dimension and constraint tools) an
    /// axis.
    std::optional<Pick> pickAt(const QPointF& position) const;
    /// A click of the Constraint tool.
    void constraintPick(const std::optional<Pick>& pick);
    /// A click of the Dimension tool with no dimension pending.
    void dimensionPick(const std::optional<Pick>& pick);
    void beginDimensionPlacement(sketch::ConstraintKind kind,
                                 const std::vector<sketch::Reference>& references);
    /// Adds the pending dimension with its label at `position` and asks for its value editor.
    void placeDimension(const QPointF& position);
    /// The dimension that placing `pending` at `position` adds, with its label offset.
    std::optional<sketch::Constraint> dimensionPreview(const PendingDimension& pending,
                                                       const QPointF& position) const;

    // ---- Editing tools (fillet, chamfer, trim, extend, offset, mirror) ------------------------

    /// Offset picks a whole chain of joined lines and arcs; the owner keeps it equal to its action.
    bool chainSelection = true;
    double filletRadius() const { return filletRadius_; }        ///< millimetres; 0 before the first
    double chamferDistance() const { return chamferDistance_; }  ///< millimetres; 0 before the first
    const std::vector<std::string>& offsetPicks() const { return offsetPicks_; }
    const std::vector<std::string>& mirrorPicks() const { return mirrorPicks_; }
    bool mirrorLinePhase() const { return mirrorLinePhase_; }
    /// A press of Fillet or Chamfer: rounds or bevels the corner under the cursor.
    void roundCornerAt(const QPointF& position);
    /// A move (`press` false) or press of Trim, Extend, Offset or Mirror.
    void editToolInput(const QPointF& position, bool press);
    /// Where and how far the offset of the picks goes for a cursor at `point` (millimetres): the
    /// side point and the distance, a typed distance taken into account.
    struct OffsetTarget {
        gp_Pnt2d side;
        double distance = 0.0;
    };
    std::optional<OffsetTarget> offsetTarget(const gp_Pnt2d& point) const;
    /// Sends the offset of the picks towards the target's side point at `distance` (millimetres).
    void applyOffset(const OffsetTarget& target, double distance);
    /// The line or axis under the cursor that Mirror would mirror about.
    std::optional<sketch::Reference> mirrorLineAt(const QPointF& position) const;

    // ---- Select tool --------------------------------------------------------------------------

    const SelectDrag& drag() const { return drag_; }
    /// Starts dragging the selection from `position`.
    void beginEntityDrag(const QPointF& position);
    /// Adds the entity and its group mates to the selection, or takes them out.
    void toggleEntity(const std::string& name);

    // ---- The step under way -----------------------------------------------------------------

    const std::vector<gp_Pnt2d>& stepPoints() const { return stepPoints_; }
    const std::vector<StepPick>& stepPicks() const { return stepPicks_; }
    const std::optional<SnapResult>& cursorSnap() const { return cursorSnap_; }
    int polygonSides() const { return polygonSides_; }
    /// The last pointer position in the view, logical pixels.
    QPointF cursor() const { return cursor_; }
    /// The state `stepGeometry` reads.
    StepState stepState() const;
    std::optional<sketch::Geometry> stepGeometry(const gp_Pnt2d& q) const;
    /// Adds a clicked point (a repeat of the last adds nothing); typed values apply to one point.
    void addStepPoint(const gp_Pnt2d& point, const std::optional<sketch::Reference>& reference);
    /// The step point a click at `point` gives: the end of the step's line, else the point.
    gp_Pnt2d nextPoint(const gp_Pnt2d& point) const;
    void clearStep();
    /// Sends a built entity with its automatic constraints as one undo step; false when refused.
    bool finishStep(const sketch::Geometry& geometry, const std::optional<SnapResult>& snap);
    /// Finishes an open spline of at least two points.
    bool finishSpline();
    /// The command that adds such an entity, without "sketch" and "construction".
    static CommandRecord entityRecord(const sketch::Geometry& geometry);
    /// Adds a constraint when the sketch accepts it without conflict or redundancy, silently
    /// otherwise.
    bool tryAutoConstraint(sketch::ConstraintKind kind, const std::vector<sketch::Reference>& references,
                           std::optional<double> value);
    /// Runs add_constraint; whether it succeeded.
    bool addConstraint(sketch::ConstraintKind kind, const std::vector<sketch::Reference>& references,
                       std::optional<double> value, std::optional<gp_Pnt2d> label);

    // ---- Texts --------------------------------------------------------------------------------

    QString prompt() const;
    QString constraintPrompt() const;
    /// A length in the display unit with its suffix.
    QString lengthText(double millimeters) const;
    /// Preview, live values and status for the cursor at `snap`.
    void updateStepPreview(const std::optional<SnapResult>& snap);

    // ---- Pointer ------------------------------------------------------------------------------

    /// Where the eye ray through `position` meets the sketch plane, in sketch coordinates.
    std::optional<gp_Pnt2d> pointOnSketch(const QPointF& position) const;
    /// The cursor caught by a sketch point, else (drawing tools) a line, circle or arc, else the
    /// grid.
    std::optional<SnapResult> snapAt(const QPointF& position) const;
    /// The entity drawn nearest `position` within 8 pixels; the later of equals.
    std::optional<std::string> entityAt(const QPointF& position) const;
    /// The sketch-plane length of one pixel at `position`, millimetres.
    double pixelSize(const QPointF& position) const;
    /// The region to frame when looking at the sketch.
    SketchBox framingBounds() const;
    /// The size of the drawn axes and the grid, millimetres.
    double gridExtent() const;
    double axisLength() const { return axisLength_; }
    void setHoverText(const QString& text);
    /// The preview's entities and the snap marker.
    void showPreview(const std::vector<sketch::Entity>& entities, const std::optional<SnapResult>& snap);
    /// The preview's shape, for tests; null before `start`.
    Handle(AIS_Shape) previewShape() const { return previewShape_; }

    // The view's tool.
    bool mousePress(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void mouseMove(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void mouseRelease(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    bool mouseDoubleClick(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void leave() override;
    bool keyPress(QKeyEvent* event) override;

signals:
    void activeChanged(bool active);
    void toolChanged(cad::ui::SketchTool tool);
    void constructionModeChanged(bool on);
    void statusChanged(const QString& text);
    void stepChanged();
    void liveValues(const std::map<std::string, double>& values);
    void typingRequested(const QString& firstCharacter);
    void selectionChanged(const std::string& entity);
    void constraintSelectionChanged(const std::string& constraint);
    void hoverTextChanged(const QString& text);
    void textPlacementRequested(const gp_Pnt2d& at);
    void editTextRequested(const std::string& entity);
    void editDimensionRequested(const std::string& constraint);
    void editPatternRequested(const std::string& pattern);

private:
    void createPresentations();
    void removePresentations();
    void drawingClick(const QPointF& position);
    void selectClick(const QPointF& position, Qt::KeyboardModifiers modifiers);
    void hoverSelect(const QPointF& position);
    QString constraintHoverText(const std::string& name) const;
    void hoverPicks(const QPointF& position);
    void moveDrag(const QPointF& position);
    /// Ends every drag, the pending dimension and the dragged label; nothing is sent.
    void endDrags();
    void showReferenceHighlight(const Handle(AIS_Shape) & presentation,
                                const std::vector<sketch::Reference>& references);
    void constrainToPicks(const std::vector<std::string>& names, const std::optional<SnapResult>& snap);
    bool addRectangleLines(const sketch::Rectangle& rectangle, const std::optional<SnapResult>& snap);
    bool addCenterRectangle(const sketch::Rectangle& rectangle, const gp_Pnt2d& center,
                            const std::optional<SnapResult>& snap);
    /// Runs one record, the sketch's name first and the construction flag last when on.
    bool runEntity(CommandRecord record, bool construction);
    /// The name of the sketch's last entity; empty when the sketch is gone or empty.
    std::string lastEntityName() const;
    void showEntityHighlight(const Handle(AIS_Shape) & presentation, const std::string& name);
    void showNamesHighlight(const Handle(AIS_Shape) & presentation, const std::vector<std::string>& names);
    void showGrid();
    void hoverCorner(const QPointF& position);
    /// The names a pick of `entity` takes for Offset: its chain, or it alone.
    std::vector<std::string> offsetGroup(const std::string& entity) const;
    void previewOffset(const OffsetTarget& target);
    /// Clears the Offset and Mirror picks and the mirror line phase.
    void clearEditPicks();

    Document& document_;
    rendering::Viewport& viewport_;
    CommandRunner runCommand_;
    units::Length unit_ = units::Length::Millimeters;
    std::string sketchName_;
    Tool tool_ = Tool::Select;
    bool constructionMode_ = false;
    std::vector<gp_Pnt2d> stepPoints_;
    std::optional<gp_Pnt2d> chainStart_;
    std::optional<SnapResult> cursorSnap_;
    std::map<std::string, double> typedValues_;
    double arcSweep_ = 0.0;
    double arcLastAngle_ = 0.0;
    int polygonSides_ = 6;
    std::vector<StepPick> stepPicks_;
    sketch::ConstraintKind constraintKind_ = sketch::ConstraintKind::Coincident;
    QPointF cursor_;
    std::vector<std::string> selection_;
    std::string selectedEntity_;
    std::string selectedConstraint_;
    std::string hoveredEntity_;
    std::string hoveredConstraint_;
    QString hoverText_;
    std::vector<Pick> picks_;
    std::optional<Pick> hoverPick_;
    std::optional<PendingDimension> pendingDimension_;
    SelectDrag drag_;
    double axisLength_ = 600.0;
    double filletRadius_ = 0.0;
    double chamferDistance_ = 0.0;
    std::vector<std::string> offsetPicks_;
    std::vector<std::string> mirrorPicks_;
    bool mirrorLinePhase_ = false;
    std::optional<sketch::Reference> mirrorLineHover_;
    bool shiftAtPress_ = false;
    bool ctrlAtPress_ = false;

    Handle(AIS_Shape) previewShape_;
    Handle(AIS_Shape) hoverHighlight_;
    Handle(AIS_Shape) pickHighlight_;
    Handle(AIS_Shape) xAxisLine_;
    Handle(AIS_Shape) yAxisLine_;
    Handle(AIS_Point) originMarker_;
    Handle(AIS_Point) snapMarker_;
};

}  // namespace cad::ui
