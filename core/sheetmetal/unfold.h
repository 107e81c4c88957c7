// Laying a sheet-metal part flat: its one side walked from the fixed face across the bends, each
// flat moved rigidly into the fixed face's plane and each bend stretched to its flat length, and
// the way back from a point of the flat part to the bent part.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax3.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Trsf.hxx>

#include "core/base/result.h"
#include "core/features/deadline.h"
#include "core/sheetmetal/sheet_rules.h"

namespace cad::sheet {

/// One bend as it lies in the part and where it goes when flat.
struct BendPlacement {
    /// The cylinder of the bend's face on the walked side (cylindrical bends).
    gp_Cylinder cylinder;
    /// The cone of the bend's face on the walked side (conical bends).
    std::optional<gp_Cone> cone;
    /// Angle parameter of the surface where the bend starts (on the flat it was reached from).
    double entryAngle = 0.0;
    /// +1 when the bend runs toward larger angle parameters, -1 otherwise.
    double sense = 1.0;
    /// How far it bends (between the flats it joins), radians.
    double angle = 0.0;
    /// How far round its axis the bend's face runs, radians (the bend angle on a cylinder).
    double turn = 0.0;
    /// Inside radius, mm (conical bends: across the bend line, halfway along it).
    double innerRadius = 0.0;
    /// Its length when flat, mm (conical bends: halfway along the bend line).
    double flatLength = 0.0;
    /// The rigid move of the flat it starts from into the flat plane.
    gp_Trsf entryMove;
    /// +1 when the walked side is the inside of the bend (the material lies further out), -1
    /// when it is the outside.
    double depthSign = 1.0;
    /// Along the axis, the bend's extent (the surface's second parameter), mm.
    double axialMin = 0.0;
    double axialMax = 0.0;
    /// Conical bends open flat as a fan, in the entry flat's bent position: its centre (the neutral
    /// cone's apex seen on the entry flat), the axis it opens about, its angle (radians) and how
    /// far the neutral layer lies beyond the walked side, mm.
    gp_Pnt fanCentre;
    gp_Dir fanAxis;
    double fanAngle = 0.0;
    double neutralOffset = 0.0;
};

/// One face of the walked side and its image in the flat plane.
struct FlatPiece {
    TopoDS_Face bent;
    TopoDS_Face flat;
    /// The bend this face is, or -1 for a flat face.
    int bend = -1;
    /// Flat faces: the rigid move into the flat plane.
    gp_Trsf move;
};

/// A part laid flat.
struct Unfolding {
    /// The fixed face's plane, its normal out of the material.
    gp_Ax3 plane;
    double thickness = 0.0;
    std::vector<FlatPiece> pieces;
    std::vector<BendPlacement> bends;
    /// The flat side: the pieces' images joined into planar faces (a compound).
    TopoDS_Shape flatFaces;
};

/// Lays the part flat about `fixedFace` (a planar face of it; null: the largest). The thickness
/// is measured across the fixed face unless given; bends are as long flat as the bend table or
/// the K-factor makes them. Fails with the flat pattern's messages; kernel steps stop at the
/// deadline.
Result<Unfolding> unfoldSheet(const TopoDS_Shape& shape, double kFactor, std::optional<double> thickness,
                              const TopoDS_Shape& fixedFace, double deflection, const BendTable& table,
                              std::chrono::nanoseconds limit = geometry::kKernelStepLimit);

/// The place on the bent part of a point of the flat plane over the bend's flat strip, `depth`
/// (mm) into the material.
gp_Pnt bendPointOf(const BendPlacement& bend, const gp_Pnt& flatPoint, double depth);

/// The bend's centre line in the flat plane, start and end.
std::pair<gp_Pnt, gp_Pnt> bendCentreLine(const BendPlacement& bend);

}  // namespace cad::sheet
