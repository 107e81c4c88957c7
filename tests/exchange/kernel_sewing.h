// The kernel's own way from triangles to a solid, which meshToSolid stands in for: one face per
// triangle, sewing, the first closed shell made a solid, healed and turned outwards, and faces on
// one surface merged. The tests compare shapes with it; the benchmark compares times.
#pragma once

#include <vector>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <ShapeFix_Solid.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>

#include "core/exchange/mesh_to_solid.h"

namespace cad::test {

inline TopoDS_Shape kernelSewingSequence(const std::vector<MeshTriangle>& triangles, double tolerance)
{
    BRepBuilderAPI_Sewing sewing(tolerance, Standard_True, Standard_True, Standard_True, Standard_False);
    for (const MeshTriangle& t : triangles) {
        if (t[0].Distance(t[1]) < 1e-9 || t[1].Distance(t[2]) < 1e-9 || t[2].Distance(t[0]) < 1e-9) continue;
        BRepBuilderAPI_MakePolygon polygon(t[0], t[1], t[2], Standard_True);
        if (!polygon.IsDone()) continue;
        BRepBuilderAPI_MakeFace face(polygon.Wire(), Standard_True);
        if (face.IsDone()) sewing.Add(face.Face());
    }
    sewing.Perform();
    TopoDS_Shape result = sewing.SewedShape();
    for (TopExp_Explorer shell(result, TopAbs_SHELL); shell.More(); shell.Next()) {
        if (!BRep_Tool::IsClosed(shell.Current())) continue;
        BRepBuilderAPI_MakeSolid solid(TopoDS::Shell(shell.Current()));
        if (!solid.IsDone()) continue;
        ShapeFix_Solid fix(solid.Solid());
        fix.Perform();
        TopoDS_Shape healed = fix.Solid();
        GProp_GProps properties;
        BRepGProp::VolumeProperties(healed, properties);
        if (properties.Mass() < 0.0) healed.Reverse();
        result = healed;
        break;
    }
    ShapeUpgrade_UnifySameDomain unify(result, Standard_True, Standard_True, Standard_False);
    unify.Build();
    return unify.Shape().IsNull() ? result : unify.Shape();
}

}  // namespace cad::test
