// The text card of the edited sketch (a new text at a clicked point or an existing one edited,
// its outlines previewed on the sketch plane, OK running add_text or edit_sketch_entity), and
// starting a sketch from the Sketch action: on the one selected flat face at once, else by
// picking a plane or a flat face under the SKETCH banner (the action given again stops picking).
#include <QAction>
#include <QLabel>

#include <AIS_InteractiveContext.hxx>
#include <AIS_Shape.hxx>
#include <Graphic3d_ZLayerId.hxx>
#include <TopoDS.hxx>

#include "app/chrome/overlay_panel.h"
#include "app/panels/footprint_panel.h"
#include "app/panels/footprint_tool.h"
#include "app/panels/text_panel.h"
#include "app/rendering/looks.h"
#include "core/base/kernel_error.h"
#include "core/document/sketch_object.h"
#include "core/sketch/discretize.h"
#include "core/sketch/entity_edges.h"
#include "core/sketch/fonts.h"
#include "core/sketch/text_outlines.h"

#include "app/panels/plane_picker.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "app/shell/built_later.h"
#include "app/shell/main_window.h"
#include "app/shell/modelling_cards.h"
#include "app/sketcher/sketch_session.h"
#include "core/sketch/sketch_plane.h"

namespace cad::ui {
namespace {

/// How closely the preview's path follows its curve, mm.
constexpr double kPathDeflection = 0.02;
/// Points of the path closer than this to the one kept before are dropped, mm.
constexpr double kPathMerge = 1e-9;
constexpr int kWireframeMode = 0;

/// What a new text starts as while the card is closed.
sketch::Text newTextStyle()
{
    sketch::Text style;
    style.text = "TEXT";
    style.font = geometry::defaultFontFamily();
    style.height = 5.0;
    return style;
}

/// The curve of `path` in the sketch as one polyline, a point closer than kPathMerge to the one
/// before it dropped (two touching lines make no doubled corner); empty when there is no such curve.
std::vector<gp_Pnt2d> pathPolyline(const SketchObject& sketch, const std::string& path)
{
    std::vector<gp_Pnt2d> points;
    const sketch::Entity* curve = path.empty() ? nullptr : sketch.findEntity(path);
    if (curve == nullptr) {
        return points;
    }
    for (const sketch::Polyline& line : sketch::discretize(curve->geometry, kPathDeflection)) {
        for (const gp_Pnt2d& point : line) {
            if (points.empty() || points.back().Distance(point) >= kPathMerge) {
                points.push_back(point);
            }
        }
    }
    return points;
}

}  // namespace

OverlayPanel* MainWindow::textCard()
{
    makeTextCard();
    return static_cast<OverlayPanel*>(textCard_);
}

TextPanel* MainWindow::textPanel()
{
    makeTextCard();
    return textPanel_;
}

void MainWindow::makeTextCard()
{
    if (textCard_ != nullptr) {
        return;
    }
    textPanel_ = new TextPanel(this);
    textPanel_->setUnit(document_.lengthUnit());
    auto* text = new OverlayPanel(tr("Text"), QStringLiteral("text"), textPanel_, viewport_);
    textPanel_->show();
    text->hide();
    // Where the window's construction would have left it: before the footprint card made after it.
    placeBuiltLater(text, {footprintCard_});
    textCard_ = text;
    connect(text, &OverlayPanel::contentResized, this, &MainWindow::layoutOverlays);
    connect(textPanel_, &TextPanel::changed, this, &MainWindow::refreshTextPreview);
    connect(textPanel_, &TextPanel::accepted, this, &MainWindow::acceptText);
    connect(textPanel_, &TextPanel::cancelled, this, &MainWindow::closeTextPanel);
}

OverlayPanel* MainWindow::footprintCard() const
{
    return static_cast<OverlayPanel*>(footprintCard_);
}

void MainWindow::buildSketchCards()
{
    connect(sketchSession_.get(), &SketchSession::textPlacementRequested, this,
            [this](const gp_Pnt2d& at) { openTextCard(at, std::string()); });
    connect(sketchSession_.get(), &SketchSession::editTextRequested, this,
            [this](const std::string& entity) { openTextCard(std::nullopt, entity); });

    auto* footprints =
        new OverlayPanel(tr("Footprint"), QStringLiteral("footprint"), footprintPanel_, viewport_);
    footprintPanel_->show();
    footprints->hide();
    footprintCard_ = footprints;
    connect(footprintPanel_, &FootprintPanel::done, this, &MainWindow::closeFootprintPanel);

    hooks_.closeTextPanel = [this] { closeTextPanel(); };
    hooks_.startFootprint = [this] { startFootprint(); };
    hooks_.closeFootprintPanel = [this] { closeFootprintPanel(); };
    hooks_.startSketch = [this] { startSketch(); };
}

void MainWindow::openTextCard(const std::optional<gp_Pnt2d>& placement, const std::string& entityName)
{
    const SketchObject* sketch =
        isEditingSketch() ? document_.findAs<SketchObject>(sketchSession_->sketchName()) : nullptr;
    if (sketch == nullptr) {
        return;
    }
    closeFootprintPanel();
    makeTextCard();
    sketch::Text style;
    if (!entityName.empty()) {
        const sketch::Entity* entity = sketch->findEntity(entityName);
        const auto* text = entity != nullptr ? std::get_if<sketch::Text>(&entity->geometry) : nullptr;
        if (text == nullptr) {
            return;
        }
        style = *text;
        textAnchor_ = text->position;
    } else {
        const gp_Pnt2d at = placement.value_or(gp_Pnt2d(0.0, 0.0));
        // A text placed while the card is open keeps what was typed and chosen for the last one.
        style = shownOnView(textCard_, viewport_) ? textPanel_->style(at) : newTextStyle();
        textAnchor_ = placement;
    }
    editedTextEntity_ = entityName;
    QStringList paths;
    for (const sketch::Entity& entity : sketch->entities()) {
        if (entity.name != entityName && !std::holds_alternative<sketch::Text>(entity.geometry) &&
            !std::holds_alternative<sketch::Point>(entity.geometry)) {
            paths.append(QString::fromStdString(entity.name));
        }
    }
    textPanel_->setUnit(document_.lengthUnit());
    textPanel_->loadText(style, !entityName.empty(), paths);
    textCard_->show();
    refreshTextPreview();
    layoutOverlays();
    textPanel_->focusText();
}

void MainWindow::refreshTextPreview()
{
    const SketchObject* sketch =
        isEditingSketch() ? document_.findAs<SketchObject>(sketchSession_->sketchName()) : nullptr;
    if (!shownOnView(textCard_, viewport_) || sketch == nullptr || !textAnchor_) {
        return;
    }
    sketch::Text style = textPanel_->style(*textAnchor_);
    style.pathPoints = pathPolyline(*sketch, style.path);
    const Result<TopoDS_Shape> shape = geometry::withKernelGuard(
        [&]() -> Result<TopoDS_Shape> {
            const Result<std::vector<TopoDS_Edge>> outlines = geometry::textOutlines(style);
            if (!outlines.ok()) {
                return Error{outlines.error()};
            }
            sketch::Entity preview;
            preview.name = "Preview";
            preview.geometry = style;
            return sketch::curvesCompound(sketch->frame(), {preview}, true);
        },
        [](const std::string& text) -> Result<TopoDS_Shape> { return Error{text}; });
    textPanel_->setMessage(shape.ok() ? QString() : QString::fromStdString(shape.error()), !shape.ok());
    textPanel_->setAcceptEnabled(shape.ok());
    const opencascade::handle<AIS_InteractiveContext>& context = viewport_->context();
    if (shape.ok() && !shape.value().IsNull()) {
        if (textPreview_.IsNull()) {
            textPreview_ = new AIS_Shape(shape.value());
            textPreview_->SetColor(previewGreen());
            textPreview_->SetZLayer(Graphic3d_ZLayerId_Topmost);
            // Selection mode -1: the preview is never picked.
            context->Display(textPreview_, kWireframeMode, -1, Standard_False);
        } else {
            textPreview_->SetShape(shape.value());
            context->Display(textPreview_, kWireframeMode, -1, Standard_False);
            context->Redisplay(textPreview_, Standard_False);
        }
    } else if (!textPreview_.IsNull()) {
        context->Erase(textPreview_, Standard_False);
    }
    viewport_->requestRedraw();
}

void MainWindow::acceptText()
{
    if (!isEditingSketch() || !textAnchor_) {
        return;
    }
    const bool editing = !editedTextEntity_.empty();
    CommandRecord record =
        textPanel_->writeParameters(CommandRecord(editing ? "edit_sketch_entity" : "add_text"));
    record.set("sketch", sketchSession_->sketchName());
    if (editing) {
        record.set("entity", editedTextEntity_);
    } else {
        record.set("x", textAnchor_->X());
        record.set("y", textAnchor_->Y());
    }
    if (stack_.run(record).ok) {
        closeTextPanel();
    }
}

void MainWindow::closeTextPanel()
{
    if (!shownOnView(textCard_, viewport_)) {
        return;
    }
    removeTextPreview();
    textCard_->hide();
    textAnchor_.reset();
    editedTextEntity_.clear();
    viewport_->requestRedraw();
    viewport_->setFocus(Qt::OtherFocusReason);
    layoutOverlays();
}

void MainWindow::removeTextPreview()
{
    if (!textPreview_.IsNull()) {
        viewport_->context()->Remove(textPreview_, Standard_False);
        textPreview_.Nullify();
    }
}

void MainWindow::startSketch()
{
    if (hooks_.closeHolePanel) {
        hooks_.closeHolePanel(true);
    }
    setMeasureMode(false);
    closeFilletPanel();
    if (isEditingSketch()) {
        sketchSession_->stop();
    }
    const std::vector<SelectionEntry> entries = presenter_->selection();
    if (entries.size() == 1 && !entries.front().element.IsNull()) {
        const TopoDS_Shape& element = entries.front().element;
        const std::optional<gp_Ax3> plane =
            element.ShapeType() == TopAbs_FACE ? sketch::planeOfFace(TopoDS::Face(element)) : std::nullopt;
        if (!plane) {
            showToast(
                tr("Sketches need a flat face. Select a planar face, or clear the selection to choose a "
                   "plane."));
            return;
        }
        CommandRecord record = sketchRecordOnPlane(*plane);
        if (const DocumentObject* support = document_.findById(entries.front().objectId)) {
            record.set("support", support->name());
        }
        createAndEditSketch(record);
        return;
    }
    if (planePickerActive_) {
        endPlanePickingForCard();
        layoutOverlays();
        return;
    }
    viewport_->clearSelection();
    startPlanePicking(QString());
    modeBanner_->setText(
        tr("<span style='color:#05aa3d;font-weight:700;letter-spacing:1px'>SKETCH</span>&nbsp;&nbsp;"
           "Click a plane or a flat face&nbsp;&nbsp;<span style='color:#8b97a5'>\u00b7&nbsp; Esc "
           "to cancel</span>"));
    modeBanner_->show();
    layoutOverlays();
    setHudText(tr("Choose where to sketch: an origin plane, or a flat face of a body"));
}

}  // namespace cad::ui
