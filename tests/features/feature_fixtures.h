// Small sketches and measurements shared by the feature geometry tests.
#pragma once

#include <string>
#include <vector>

#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include "core/document/named_shape.h"
#include "core/sketch/entity.h"
#include "core/sketch/sketch_plane.h"

namespace cad::geometry::testing {

inline const gp_Ax3 kXY = *sketch::originPlane("XY");

inline TopoDS_Shape box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

/// The box without one of its faces: the kernel combines it without complaint, but the result
/// does not pass the shape check.
inline TopoDS_Shape openBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    int i = 0;
    for (TopExp_Explorer it(box(x0, y0, z0, x1, y1, z1), TopAbs_FACE); it.More(); it.Next(), ++i) {
        if (i != 4) builder.Add(shell, it.Current());
    }
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    return solid;
}

inline sketch::Entity line(const std::string& name, double x1, double y1, double x2, double y2)
{
    return {name, sketch::Line{{x1, y1}, {x2, y2}}};
}

inline sketch::Entity circle(const std::string& name, double cx, double cy, double r)
{
    return {name, sketch::Circle{{cx, cy}, r}};
}

inline sketch::Entity arc(const std::string& name, double cx, double cy, double r, double start, double sweep)
{
    return {name, sketch::Arc{{cx, cy}, r, start, sweep}};
}

/// Four lines named first..first+3 (bottom, right, top, left) around x0..x1, y0..y1.
inline std::vector<sketch::Entity> rectangleLines(double x0, double y0, double x1, double y1, int first = 1)
{
    const auto n = [&](int i) { return "Line" + std::to_string(first + i); };
    return {line(n(0), x0, y0, x1, y0), line(n(1), x1, y0, x1, y1), line(n(2), x1, y1, x0, y1),
            line(n(3), x0, y1, x0, y0)};
}

inline double areaOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return props.Mass();
}

inline double volumeOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

inline gp_Pnt centreOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return props.CentreOfMass();
}

/// The face of the named shape carrying `name`, or a null shape.
inline TopoDS_Shape face(const NamedShape& shape, const std::string& name)
{
    const TopoDS_Shape found = shape.names.element(name);
    return !found.IsNull() && found.ShapeType() == TopAbs_FACE ? found : TopoDS_Shape();
}

inline int countOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, kind, map);
    return map.Extent();
}

}  // namespace cad::geometry::testing
