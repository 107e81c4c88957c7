// The fillet card: fillets, chamfers and shells of one body from the edges or faces picked with
// the fillet tool, the faces the feature would make shown as a live preview with the value's
// drag arrow, and OK running one fillet, chamfer, shell or edit_feature record.
#include <cmath>
#include <string>
#include <vector>

#include <QAction>
#include <QLabel>

#include <BRepAdaptor_Curve.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "app/chrome/drag_handle.h"
#include "app/chrome/overlay_panel.h"
#include "app/panels/extrude_panel.h"
#include "app/panels/fillet_panel.h"
#include "app/panels/fillet_tool.h"
#include "app/panels/hole_panel.h"
#include "app/panels/plane_picker.h"
#include "app/rendering/viewport.h"
#include "app/shell/card_kernel_step.h"
#include "app/shell/card_preview.h"
#include "app/shell/main_window.h"
#include "app/shell/modelling_cards.h"
#include "core/base/kernel_error.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/features/blend_edges.h"
#include "core/features/fillet_feature.h"
#include "core/features/shell.h"
#include "core/features/shell_feature.h"

namespace cad::ui {
namespace {

/// The size below which a drag of the arrow changes no extrusion's distance, mm.
constexpr double kExtrudeDragFloor = 1e-9;
/// The value below which a drag of the arrow changes no fillet, chamfer, shell or hole depth, mm.
constexpr double kFilletDragFloor = 1e-6;
constexpr double kShellTransparency = 0.55;
constexpr double kBlendTransparency = 0.25;
/// The feature name the preview is built under; the faces it makes are named after it.
constexpr const char* kPreviewName = "Preview";

const FilletKindRow& rowOf(int kind)
{
    return filletKinds()[static_cast<std::size_t>(kind == 1 || kind == 2 ? kind : 0)];
}

/// The faces of `shape` whose names begin with "Preview.": what the feature made.
TopoDS_Compound madeFaces(const geometry::NamedShape& shape)
{
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    const std::string prefix = std::string(kPreviewName) + ".";
    for (const auto& [name, face] : shape.names.ofKind(TopAbs_FACE)) {
        if (name.rfind(prefix, 0) == 0) {
            builder.Add(compound, face);
        }
    }
    return compound;
}

}  // namespace

OverlayPanel* MainWindow::filletCard() const
{
    return static_cast<OverlayPanel*>(filletCard_);
}

int MainWindow::filletPreviewBuilds() const
{
    return filletThrottle_ != nullptr ? filletThrottle_->builds() : 0;
}

void MainWindow::buildFilletCard()
{
    filletPanel_ = new FilletPanel();
    auto* card = new OverlayPanel(tr("Fillet"), QStringLiteral("fillet"), filletPanel_, viewport_);
    card->hide();
    filletCard_ = card;
    filletThrottle_ = new PreviewThrottle([this] { buildFilletPreview(); }, this);
    connect(filletPanel_, &FilletPanel::changed, this, &MainWindow::refreshFilletPreview);
    connect(filletPanel_, &FilletPanel::accepted, this, &MainWindow::acceptFillet);
    connect(filletPanel_, &FilletPanel::cancelled, this, &MainWindow::closeFilletPanel);

    hooks_.startFillet = [this](int kind) { startFillet(kind); };
    hooks_.editFillet = [this](const QString& name) { editFillet(name.toStdString()); };
    hooks_.refreshFilletPreview = [this] { refreshFilletPreview(); };
    hooks_.closeFilletPanel = [this] { closeFilletPanel(); };
    hooks_.setToolUnit = [this, previous = hooks_.setToolUnit](units::Length unit) {
        if (previous) previous(unit);
        filletPanel_->setUnit(unit);
    };
    filletPanel_->setUnit(document_.lengthUnit());
}

void MainWindow::wireFilletTool()
{
    connect(filletTool_, &FilletTool::changed, this, [this] {
        refreshFilletPreview();
        if (hooks_.refreshHolePreview && holeCard_ != nullptr && holeCard_->isVisibleTo(viewport_)) {
            hooks_.refreshHolePreview();
        }
    });
}

void MainWindow::endPlanePickingForCard()
{
    if (planePicker_ == nullptr || !planePicker_->isActive()) {
        return;
    }
    planePicker_->stop();
    setPlanePickerActive(false);
    showOrigin(actions_.origin != nullptr && actions_.origin->isChecked());
    modeBanner_->hide();
}

void MainWindow::startFillet(int kind)
{
    if (hooks_.closeHolePanel) {
        hooks_.closeHolePanel(true);
    }
    if (isEditingSketch()) {
        return;
    }
    if (shownOnView(filletCard_, viewport_)) {
        closeFilletPanel();
    }
    setMeasureMode(false);
    if (shownOnView(extrudeCard_, viewport_)) {
        closeExtrudePanel();
    }
    endPlanePickingForCard();
    const std::vector<SelectionEntry> entries = presenter_->selection();

    editedFillet_.clear();
    filletKind_ = kind == 1 || kind == 2 ? kind : 0;
    const FilletKindRow& row = rowOf(filletKind_);
    const bool shell = filletKind_ == 2;
    static_cast<OverlayPanel*>(filletCard_)->setTitle(tr(row.title), QString::fromLatin1(row.icon));
    filletPanel_->setUnit(document_.lengthUnit());
    filletPanel_->beginCreate(tr(row.valueLabel));
    filletPanel_->setDirection(shell, false);
    // The Edges choice carries over between blends; a shell leaves it at Tangent chain.
    const bool tangent = filletPanel_->isTangentChain();
    filletPanel_->setEdgeMode(!shell, shell || tangent);
    filletTool_->setTangentChain(!shell && filletPanel_->isTangentChain());
    const TopAbs_ShapeEnum wanted = shell ? TopAbs_FACE : TopAbs_EDGE;
    filletTool_->start(wanted);
    for (const SelectionEntry& entry : entries) {
        if (!entry.element.IsNull() && entry.element.ShapeType() == wanted) {
            filletTool_->togglePick(entry.objectId, entry.element);
        }
    }
    filletCard_->show();
    refreshFilletPreview();
    layoutOverlays();
    filletPanel_->focusRadius();
}

void MainWindow::editFillet(const std::string& name)
{
    if (hooks_.closeHolePanel) {
        hooks_.closeHolePanel(true);
    }
    const auto* feature =
        dynamic_cast<const ParamFeature*>(document_.findMatching(name, [](const DocumentObject& object) {
            const auto* param = dynamic_cast<const ParamFeature*>(&object);
            return param != nullptr &&
                   (param->kind() == "Fillet" || param->kind() == "Chamfer" || param->kind() == "Shell");
        }));
    if (feature == nullptr || isEditingSketch()) {
        return;
    }
    closeFilletPanel();
    setMeasureMode(false);
    if (shownOnView(extrudeCard_, viewport_)) {
        closeExtrudePanel();
    }
    editedFillet_ = feature->name();
    filletKind_ = feature->kind() == "Shell" ? 2 : feature->kind() == "Chamfer" ? 1 : 0;
    const FilletKindRow& row = rowOf(filletKind_);
    static_cast<OverlayPanel*>(filletCard_)->setTitle(tr(row.title), QString::fromLatin1(row.icon));
    double value = 0.0;
    int count = 0;
    std::optional<Expression> expression;
    bool outside = false;
    bool tangent = true;
    if (filletKind_ == 2) {
        const ShellParams params = shellParamsOf(feature->params());
        value = params.thickness;
        count = static_cast<int>(params.faces.size());
        expression = params.thicknessExpression;
        outside = params.outward;
    } else {
        const EdgeFeatureParams params = edgeFeatureParamsOf(feature->params(), feature->kind());
        value = params.size;
        count = static_cast<int>(params.edges.size());
        expression = params.sizeExpression;
        tangent = params.tangentChain;
    }
    filletPanel_->setUnit(document_.lengthUnit());
    filletPanel_->beginEdit(tr(row.valueLabel), QString::fromStdString(feature->displayName()), value, count);
    filletPanel_->setDirection(filletKind_ == 2, outside);
    filletPanel_->setEdgeMode(filletKind_ != 2, filletKind_ == 2 || tangent);
    if (expression) {
        filletPanel_->setRadiusExpression(QString::fromStdString(expression->text));
    }
    filletPanel_->setAcceptEnabled(true);
    filletCard_->show();
    layoutOverlays();
    filletPanel_->focusRadius();
}

void MainWindow::refreshFilletPreview()
{
    if (shownOnView(filletCard_, viewport_) && editedFillet_.empty()) {
        filletThrottle_->request();
    }
}

void MainWindow::buildFilletPreview()
{
    if (!shownOnView(filletCard_, viewport_) || !editedFillet_.empty()) {
        return;
    }
    const bool shell = filletKind_ == 2;
    filletTool_->setTangentChain(!shell && filletPanel_->isTangentChain());
    const auto* body = dynamic_cast<const GeometryObject*>(document_.findById(filletTool_->body()));
    const std::vector<std::string> picks = filletTool_->pickedNames();
    if (body == nullptr || picks.empty()) {
        dragHandle_->dismiss();
        filletPreview_.remove(*viewport_);
        filletPanel_->setSubtitle(shell              ? tr("Click the faces to remove (the openings)")
                                  : filletKind_ == 1 ? tr("Click the edges to bevel")
                                                     : tr("Click the edges to round"));
        filletPanel_->setMessage(QString(), false);
        filletPanel_->setAcceptEnabled(false);
        viewport_->requestRedraw();
        return;
    }
    const QString bodyName = QString::fromStdString(body->displayName());
    const int n = static_cast<int>(picks.size());
    if (shell) {
        filletPanel_->setSubtitle(n == 1 ? tr("1 face open on %1").arg(bodyName)
                                         : tr("%1 faces open on %2").arg(n).arg(bodyName));
    } else {
        filletPanel_->setSubtitle(n == 1 ? tr("1 edge on %1").arg(bodyName)
                                         : tr("%1 edges on %2").arg(n).arg(bodyName));
    }

    const double value = filletPanel_->radius();
    const bool tangent = filletPanel_->isTangentChain();
    const bool outside = filletPanel_->isOutside();
    const geometry::NamedShape& current = body->shape();
    const Result<geometry::NamedShape> built = cardKernelStep<geometry::NamedShape>([&] {
        const geometry::NamedShape copy = current;
        if (shell) {
            return geometry::shell(copy, picks, value, outside, kPreviewName);
        }
        return filletKind_ == 1 ? geometry::chamferEdges(copy, picks, value, kPreviewName, tangent)
                                : geometry::filletEdges(copy, picks, value, kPreviewName, tangent);
    });
    filletTool_->setErrorHighlight(!built.ok());
    if (!built.ok()) {
        filletPreview_.remove(*viewport_);
        if (!dragHandle_->isDragging()) {
            dragHandle_->dismiss();
        }
        filletPanel_->setMessage(QString::fromStdString(built.error()), true);
        filletPanel_->setAcceptEnabled(false);
        viewport_->requestRedraw();
        return;
    }
    geometry::withKernelGuard(
        [&] {
            filletPreview_.show(*viewport_, madeFaces(built.value()), previewGreen(),
                                shell ? kShellTransparency : kBlendTransparency, false);
            placeFilletArrow(*body, picks.front(), value);
        },
        [&](const std::string&) { filletPreview_.erase(*viewport_); });
    filletPanel_->setMessage(QString(), false);
    filletPanel_->setAcceptEnabled(true);
    viewport_->requestRedraw();
}

void MainWindow::placeFilletArrow(const GeometryObject& body, const std::string& pick, double value)
{
    const TopoDS_Shape element = body.shape().names.element(pick);
    if (element.IsNull()) {
        return;
    }
    if (element.ShapeType() == TopAbs_FACE) {
        const TopoDS_Face& face = TopoDS::Face(element);
        GProp_GProps properties;
        BRepGProp::SurfaceProperties(face, properties);
        const gp_Pnt centre = properties.CentreOfMass();
        if (const std::optional<gp_Dir> normal = faceNormalAt(face, centre)) {
            const gp_Dir direction = filletPanel_->isOutside() ? *normal : normal->Reversed();
            dragHandle_->showLinear(centre, gp_Vec(direction), value, 1.0);
        }
        return;
    }
    if (element.ShapeType() != TopAbs_EDGE) {
        return;
    }
    const TopoDS_Edge& edge = TopoDS::Edge(element);
    const BRepAdaptor_Curve curve(edge);
    const gp_Pnt middle = curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter()));
    TopTools_IndexedDataMapOfShapeListOfShape faces;
    TopExp::MapShapesAndAncestors(body.shape().shape, TopAbs_EDGE, TopAbs_FACE, faces);
    std::vector<gp_Dir> normals;
    if (const TopTools_ListOfShape* around = faces.Seek(edge)) {
        for (const TopoDS_Shape& face : *around) {
            if (const std::optional<gp_Dir> normal = faceNormalAt(TopoDS::Face(face), middle)) {
                normals.push_back(*normal);
            }
        }
    }
    gp_Vec sum(0.0, 0.0, 0.0);
    for (const gp_Dir& normal : normals) {
        sum += gp_Vec(normal);
    }
    const double angle = normals.size() == 2 ? normals[0].Angle(normals[1]) : M_PI / 2.0;
    // Where the blend's surface crosses the bisector, in radii (or chamfer distances) from the edge.
    const double scale = filletKind_ == 0 ? 1.0 / std::cos(angle / 2.0) - 1.0 : std::sin(angle / 2.0);
    if (sum.Magnitude() > 1e-9) {
        dragHandle_->showLinear(middle, sum.Normalized().Reversed(), value, scale);
    }
}

CommandRecord MainWindow::filletRecord() const
{
    const FilletKindRow& row = rowOf(filletKind_);
    const bool shell = filletKind_ == 2;
    const bool editing = !editedFillet_.empty();
    CommandRecord record(editing ? std::string("edit_feature") : std::string(row.command));
    if (editing) {
        record.set("feature", editedFillet_);
    } else {
        const DocumentObject* body = document_.findById(filletTool_->body());
        record.set("body", body != nullptr ? body->name() : std::string());
        std::string joined;
        for (const std::string& name : filletTool_->pickedNames()) {
            joined += (joined.empty() ? "" : "; ") + name;
        }
        record.set(row.referenceKey, joined);
    }
    record.set(row.valueKey, filletPanel_->radius());
    if (const QString expression = filletPanel_->radiusExpression(); !expression.isEmpty()) {
        record.set(row.valueKey, expression.toStdString());
    }
    if (shell) {
        record.set("direction", std::string(filletPanel_->isOutside() ? "outside" : "inside"));
    } else if (editing) {
        record.set("tangent_chain", filletPanel_->isTangentChain());
    } else if (!filletPanel_->isTangentChain()) {
        record.set("tangent_chain", false);
    }
    return record;
}

void MainWindow::acceptFillet()
{
    if (!shownOnView(filletCard_, viewport_)) {
        return;
    }
    if (editedFillet_.empty() &&
        (document_.findById(filletTool_->body()) == nullptr || filletTool_->pickedNames().empty())) {
        return;
    }
    if (runCommand(filletRecord())) {
        closeFilletPanel();
    }
}

void MainWindow::closeFilletPanel()
{
    if (filletCard_ == nullptr || (!shownOnView(filletCard_, viewport_) && !filletTool_->isActive())) {
        return;
    }
    if (!isFormOpen()) {
        dragHandle_->dismiss();
    }
    filletThrottle_->cancel();
    filletPreview_.remove(*viewport_);
    filletTool_->stop();
    filletCard_->hide();
    editedFillet_.clear();
    viewport_->requestRedraw();
    viewport_->setFocus(Qt::OtherFocusReason);
    layoutOverlays();
}

void MainWindow::routeDraggedValue(double value)
{
    if (formCard_->takeDraggedValue(value)) {
        return;
    }
    if (shownOnView(extrudeCard_, viewport_)) {
        if (std::abs(value) > kExtrudeDragFloor) {
            extrudePanel_->setDistance(value);
        }
    } else if (shownOnView(filletCard_, viewport_)) {
        if (value > kFilletDragFloor) {
            filletPanel_->setRadius(value);
        }
    } else if (shownOnView(holeCard_, viewport_)) {
        if (value > kFilletDragFloor) {
            holePanel_->setDepth(value);
        }
    }
}

}  // namespace cad::ui
