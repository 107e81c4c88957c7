// The folder memory of the window's file dialogs, the drawing save dialog and the edges of a 2D
// drawing's preview.
#include "app/forms/drawing_files.h"

#include <cmath>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <Geom_Line.hxx>
#include <Precision.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Vec.hxx>

#include "app/forms/window_forms.h"

namespace cad::ui {
namespace {

QString folderKey(const QString& kind)
{
    return QStringLiteral("folders/") + kind;
}

constexpr double kPi = 3.14159265358979323846;

/// The straight edge from `a` to `b` (`length` apart, above the kernel's precision), made directly:
/// a drawing of thousands of segments is previewed on every change of its form.
TopoDS_Edge segmentEdge(const BRep_Builder& builder, const gp_Pnt& a, const gp_Pnt& b, double length)
{
    const double tolerance = Precision::Confusion();
    TopoDS_Edge edge;
    builder.MakeEdge(edge, new Geom_Line(a, gp_Dir(gp_Vec(a, b))), tolerance);
    TopoDS_Vertex start;
    TopoDS_Vertex end;
    builder.MakeVertex(start, a, tolerance);
    builder.MakeVertex(end, b, tolerance);
    builder.Add(edge, start.Oriented(TopAbs_FORWARD));
    builder.Add(edge, end.Oriented(TopAbs_REVERSED));
    builder.Range(edge, 0.0, length);
    return edge;
}

}  // namespace

QString lastFolder(const QString& kind, const QString& fallback)
{
    const QString remembered = QSettings().value(folderKey(kind)).toString();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) {
        return remembered;
    }
    return !fallback.isEmpty() ? fallback : QDir::homePath();
}

void rememberFolder(const QString& kind, const QString& path)
{
    if (path.isEmpty()) {
        return;
    }
    QSettings().setValue(folderKey(kind), QFileInfo(path).absolutePath());
}

QString drawingFileFilter(const QString& format)
{
    return format == QLatin1String("svg") ? formText("SVG drawing (*.svg)") : formText("DXF drawing (*.dxf)");
}

QString proposedDrawingFile(const QString& baseName, const QString& format, const QString& projectPath)
{
    const QString fallback = projectPath.isEmpty() ? QString() : QFileInfo(projectPath).absolutePath();
    return QDir(lastFolder(QStringLiteral("exports"), fallback))
        .filePath(baseName + QLatin1Char('.') + format);
}

QString chooseDrawingFile(QWidget* parent, const QString& title, const QString& baseName,
                          const QString& format, const QString& projectPath)
{
    const QString path = QFileDialog::getSaveFileName(
        parent, title, proposedDrawingFile(baseName, format, projectPath), drawingFileFilter(format));
    rememberFolder(QStringLiteral("exports"), path);
    return path;
}

TopoDS_Shape drawingPreviewShape(const std::vector<DrawingCurve>& curves,
                                 const std::function<gp_Pnt(const gp_Pnt2d&)>& mapping)
{
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (const DrawingCurve& curve : curves) {
        if (curve.points.empty()) {
            continue;
        }
        if (curve.kind == DrawingCurveKind::Circle || curve.kind == DrawingCurveKind::Arc) {
            const gp_Circ circle(gp_Ax2(mapping(curve.points.front()), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)),
                                 curve.radius);
            if (curve.kind == DrawingCurveKind::Circle) {
                builder.Add(compound, BRepBuilderAPI_MakeEdge(circle).Edge());
                continue;
            }
            double sweep = std::fmod(curve.endAngle - curve.startAngle + 360.0, 360.0);
            if (sweep < 0.0) {
                sweep += 360.0;
            }
            if (sweep < 1e-9) {
                sweep = 360.0;
            }
            const double start = curve.startAngle * kPi / 180.0;
            builder.Add(compound, BRepBuilderAPI_MakeEdge(circle, start, start + sweep * kPi / 180.0).Edge());
            continue;
        }
        const std::size_t n = curve.points.size();
        const std::size_t segments = curve.closed && n > 2 ? n : n - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            const gp_Pnt a = mapping(curve.points[i]);
            const gp_Pnt b = mapping(curve.points[(i + 1) % n]);
            if (const double length = a.Distance(b); length > 1e-9) {
                builder.Add(compound, segmentEdge(builder, a, b, length));
            }
        }
    }
    return compound;
}

}  // namespace cad::ui
