// The fillet card's kinds and the face normal its drag arrow follows.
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
        {QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Fillet"), "fillet", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Radius"),
         "fillet", "radius", "edges"},
        {QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Chamfer"), "chamfer",
         QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Distance"), "chamfer", "distance", "edges"},
        {QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Shell"), "shell", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Thickness"),
         "shell", "thickness", "faces"},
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

}  // namespace cad::ui
