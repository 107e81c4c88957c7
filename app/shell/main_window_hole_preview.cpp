// The hole card's preview: for holes the subtitle, the diameter, the depth's drag arrow and the
// new hole faces with a dot at each hole; for threads the thread the picked face takes.
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "app/chrome/drag_handle.h"
#include "app/panels/fillet_tool.h"
#include "app/panels/hole_panel.h"
#include "app/panels/hole_tool.h"
#include "app/rendering/viewport.h"
#include "app/shell/card_kernel_step.h"
#include "app/shell/main_window.h"
#include "app/shell/modelling_cards.h"
#include "core/base/units.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/features/hole_cutting.h"
#include "core/features/hole_feature.h"
#include "core/features/thread_feature.h"
#include "core/modelling_commands/hole_command.h"
#include "core/modelling_commands/thread_command.h"
#include "core/sketch/sketch_plane.h"

namespace cad::ui {
namespace {

/// The name the preview's holes are cut under; the faces they make are named after it.
constexpr const char* kHolePreviewName = "Preview";
constexpr double kHoleTransparency = 0.3;

/// The planes of the shape's flat faces.
std::vector<gp_Pln> flatFacePlanes(const TopoDS_Shape& shape)
{
    std::vector<gp_Pln> planes;
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        const BRepAdaptor_Surface surface(TopoDS::Face(faces.Current()), Standard_False);
        if (surface.GetType() == GeomAbs_Plane) {
            planes.push_back(surface.Plane());
        }
    }
    return planes;
}

}  // namespace

bool faceInPlanes(const std::vector<gp_Pln>& planes, const TopoDS_Face& face)
{
    const BRepAdaptor_Surface surface(face, Standard_False);
    if (surface.GetType() != GeomAbs_Plane) {
        return false;
    }
    const gp_Pln own = surface.Plane();
    for (const gp_Pln& plane : planes) {
        const gp_Dir& normal = plane.Axis().Direction();
        if (std::abs(normal.Dot(own.Axis().Direction())) > 0.999999999 &&
            std::abs(gp_Vec(plane.Location(), own.Location()).Dot(gp_Vec(normal))) < 1e-6) {
            return true;
        }
    }
    return false;
}

void MainWindow::refreshHolePreview()
{
    if (shownOnView(holeCard_, viewport_)) {
        holeThrottle_->request();
    }
}

void MainWindow::buildHolePreview()
{
    if (!shownOnView(holeCard_, viewport_)) {
        return;
    }
    if (!editedHole_.empty()) {
        holePreview_.remove(*viewport_);
        viewport_->requestRedraw();
        return;
    }
    if (holePanel_->threadMode()) {
        buildThreadPreview();
    } else {
        buildHolesPreview();
    }
}

void MainWindow::buildThreadPreview()
{
    const auto* body = dynamic_cast<const GeometryObject*>(document_.findById(filletTool_->body()));
    // A thread takes one face: the newest pick wins.
    while (body != nullptr && filletTool_->pickedNames().size() >= 2) {
        filletTool_->togglePick(body->id(), body->shape().names.element(filletTool_->pickedNames().front()));
    }
    if (body == nullptr || filletTool_->pickedNames().size() != 1) {
        holePanel_->setSubtitle(tr("Click a cylindrical face: a bolt, boss or hole"));
        holePanel_->setMessage(QString(), false);
        holePanel_->setAcceptEnabled(false);
        return;
    }
    const std::string face = filletTool_->pickedNames().front();
    ThreadSpec spec;
    const Result<void> applied =
        applyThreadArguments(holePanel_->writeParameters(CommandRecord("thread")), spec);
    spec.face = face;
    const Result<ResolvedThread> thread =
        applied.ok() ? cardKernelStep<ResolvedThread>([&] { return resolveThread(body->shape(), spec); })
                     : Result<ResolvedThread>(Error{applied.error()});
    if (!thread.ok()) {
        holePanel_->setSubtitle(QString::fromStdString(face));
        holePanel_->setMessage(QString::fromStdString(thread.error()), true);
        holePanel_->setAcceptEnabled(false);
        return;
    }
    const ResolvedThread& resolved = thread.value();
    holePanel_->setSubtitle(
        tr("%1 %2 thread, %3 long, on %4")
            .arg(QString::fromStdString(resolved.size.designation),
                 resolved.internal ? tr("internal") : tr("external"),
                 QString::fromStdString(units::formatLength(resolved.length, document_.lengthUnit(), true)),
                 QString::fromStdString(body->displayName())));
    holePanel_->setMessage(QString(), false);
    holePanel_->setAcceptEnabled(true);
}

void MainWindow::buildHolesPreview()
{
    const auto* sketch = dynamic_cast<const SketchObject*>(document_.findByNameExact(holeSketch_));
    const auto* body = sketch != nullptr ? document_.findAs<GeometryObject>(sketch->support()) : nullptr;
    if (sketch != nullptr && holeSketchCreated_) {
        std::vector<HoleTool::HoleDot> dots;
        for (const sketch::Entity& entity : sketch->entities()) {
            if (const auto* point = std::get_if<sketch::Point>(&entity.geometry)) {
                dots.push_back({entity.name, sketch::toWorld(sketch->frame(), point->position)});
            }
        }
        holePanel_->setMoveAllowed(!dots.empty());
        holeTool_->setHoles(std::move(dots), sketch->frame(), body != nullptr ? body->id() : 0);
    } else {
        holePanel_->setMoveAllowed(false);
    }
    holeTool_->setMoveMode(holePanel_->isMoveMode());
    const auto refuse = [this](const QString& message) {
        holePreview_.remove(*viewport_);
        if (!dragHandle_->isDragging()) {
            dragHandle_->dismiss();
        }
        holePanel_->setMessage(message, !message.isEmpty());
        holePanel_->setAcceptEnabled(false);
        viewport_->requestRedraw();
    };
    if (sketch == nullptr) {
        holePanel_->setSubtitle(
            tr("Click a flat face where a hole goes; it snaps to corners, centers and edges "
               "nearby. Or select a sketch with points first"));
        refuse(QString());
        return;
    }

    HoleSpec spec;
    spec.sketch = holeSketch_;
    const Result<void> applied = applyHoleArguments(holePanel_->writeParameters(CommandRecord("hole")), spec);
    const Result<std::vector<HolePlacement>> placements = holePlacements(document_, spec);
    const int count = placements.ok() ? static_cast<int>(placements.value().size()) : 0;
    QString subtitle = count == 1 ? tr("1 hole") : tr("%1 holes").arg(count);
    if (body != nullptr) {
        subtitle += tr(" in %1").arg(QString::fromStdString(body->displayName()));
    }
    if (holeSketchCreated_) {
        subtitle += holePanel_->isMoveMode() ? tr("  \u00b7  drag a hole to move it")
                                             : tr("  \u00b7  click to add more");
    }
    holePanel_->setSubtitle(subtitle);

    const Result<ResolvedHole> resolved = resolveHoleSpec(spec);
    QString problem;
    if (!applied.ok()) {
        problem = QString::fromStdString(applied.error());
    } else if (!placements.ok()) {
        problem = QString::fromStdString(placements.error());
    } else if (body == nullptr) {
        problem = tr("%1 isn't on a body; sketch on a face first.")
                      .arg(QString::fromStdString(sketch->displayName()));
    } else if (!resolved.ok()) {
        problem = QString::fromStdString(resolved.error());
    }
    if (!problem.isEmpty()) {
        refuse(problem);
        return;
    }

    const std::vector<HolePlacement>& placed = placements.value();
    if (holePanel_->isBlind() && !placed.empty()) {
        dragHandle_->showLinear(placed.front().position, gp_Vec(placed.front().direction),
                                holePanel_->depth(), 1.0);
    } else if (!dragHandle_->isDragging()) {
        dragHandle_->dismiss();
    }
    const geometry::NamedShape& current = body->shape();
    const Result<geometry::NamedShape> cut = cardKernelStep<geometry::NamedShape>(
        [&] { return geometry::cutHoles(current, placed, resolved.value(), kHolePreviewName); });
    if (!cut.ok()) {
        refuse(QString::fromStdString(cut.error()));
        return;
    }
    geometry::withKernelGuard(
        [&] {
            // Faces flush with the body's own flat faces (a hole's rim on the top) are left out.
            const std::vector<gp_Pln> planes = flatFacePlanes(current.shape);
            BRep_Builder builder;
            TopoDS_Compound compound;
            builder.MakeCompound(compound);
            const std::string prefix = std::string(kHolePreviewName) + ".";
            for (const auto& [name, face] : cut.value().names.ofKind(TopAbs_FACE)) {
                if (name.rfind(prefix, 0) == 0 && !faceInPlanes(planes, TopoDS::Face(face))) {
                    builder.Add(compound, face);
                }
            }
            for (const HolePlacement& placement : placed) {
                builder.Add(compound, BRepBuilderAPI_MakeVertex(placement.position).Vertex());
            }
            holePreview_.show(*viewport_, compound, previewGreen(), kHoleTransparency, false);
        },
        [&](const std::string&) { holePreview_.erase(*viewport_); });
    const ResolvedHole& hole = resolved.value();
    QString message =
        QStringLiteral("\u2300 %1")
            .arg(QString::fromStdString(units::formatLength(hole.diameter, document_.lengthUnit(), true)));
    if (hole.threaded) {
        message += tr("  \u00b7  tapped %1").arg(QString::fromStdString(spec.size));
    }
    holePanel_->setMessage(message, false);
    holePanel_->setAcceptEnabled(true);
    viewport_->requestRedraw();
}

}  // namespace cad::ui
