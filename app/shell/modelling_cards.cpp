// The fillet card's kinds, the face normal its drag arrow follows, and a sketch's record on a plane.
#include "app/shell/modelling_cards.h"

#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Surface.hxx>
#include <QtGlobal>
#include <TopAbs_Orientation.hxx>
#include <gp_Vec.hxx>

namespace cad::ui {

const std::array<FilletKindRow, 3>& filletKinds()
{
    static const std::array<FilletKindRow, 3> rows{{
        {QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Fillet"), "fillet",
         QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Radius"), "fillet", "radius", "edges"},
        {QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Chamfer"), "chamfer",
         QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Distance"), "chamfer", "distance", "edges"},
        {QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Shell"), "shell",
         QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Thickness"), "shell", "thickness", "faces"},
    }};
    return rows;
}

std::optional<gp_Dir> faceNormalAt(const TopoDS_Face& face, const gp_Pnt& point)
{
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    if (surface.IsNull()) {
        return std::nullopt;
    }
    GeomAPI_ProjectPointOnSurf projection(point, surface);
    if (!projection.IsDone() || projection.NbPoints() < 1) {
        return std::nullopt;
    }
    double u = 0.0;
    double v = 0.0;
    projection.LowerDistanceParameters(u, v);
    gp_Pnt on;
    gp_Vec du;
    gp_Vec dv;
    surface->D1(u, v, on, du, dv);
    gp_Vec normal = du.Crossed(dv);
    if (normal.Magnitude() < 1e-12) {
        return std::nullopt;
    }
    if (face.Orientation() == TopAbs_REVERSED) {
        normal.Reverse();
    }
    return gp_Dir(normal);
}

CommandRecord sketchRecordOnPlane(const gp_Ax3& plane)
{
    CommandRecord record("create_sketch");
    const gp_Pnt& origin = plane.Location();
    const gp_Dir& normal = plane.Direction();
    const gp_Dir& xDirection = plane.XDirection();
    // Adding 0 turns a negative zero into 0, which the log and a client read more easily.
    const auto number = [&record](const char* key, double value) { record.set(key, value + 0.0); };
    number("origin_x", origin.X());
    number("origin_y", origin.Y());
    number("origin_z", origin.Z());
    number("normal_x", normal.X());
    number("normal_y", normal.Y());
    number("normal_z", normal.Z());
    number("x_dir_x", xDirection.X());
    number("x_dir_y", xDirection.Y());
    number("x_dir_z", xDirection.Z());
    return record;
}

}  // namespace cad::ui
