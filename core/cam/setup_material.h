// The material a setup's program starts from: its stock as a height grid and the tops of its bodies
// seen from above, in work coordinates, for checking the program's rapids as it is posted.
#pragma once

#include <vector>

#include <TopoDS_Shape.hxx>
#include <gp_Trsf.hxx>

#include "core/base/result.h"
#include "core/cam/program_material.h"

namespace cad {

class CamSetup;
class Document;

namespace cam {

/// The tops of the triangles (work coordinates, mm) over the cells of `grid`: for each cell the
/// highest triangle over its centre, and every corner in the cell it lies in; minus infinity
/// where there is none. Triangles seen edge-on add only their corners.
std::vector<float> topsOverGrid(const StockGrid& grid, const std::vector<Point3>& corners);

}  // namespace cam

/// What the material of a setup reads of the document: its stock grid (heights not yet filled
/// for the part), copies of its bodies' topology to mesh, so that meshing leaves the bodies' own
/// triangles alone, and the placement of the model in work coordinates.
struct SetupPart {
    cam::MaterialModel model;
    std::vector<TopoDS_Shape> bodies;
    gp_Trsf toWork;
    double deflection = 0.0;  ///< mm
    /// A body could not be copied.
    bool failed = false;
};

/// The setup's stock (box or cylinder) before any operation and its bodies' tops. Fails with "The
/// part couldn't be meshed to check the program's rapids." when the kernel fails or runs out of
/// time.
Result<cam::MaterialModel> setupMaterial(const Document& document, const CamSetup& setup);
/// The part of setupMaterial that reads the document.
SetupPart setupPart(const Document& document, const CamSetup& setup);
/// The rest of setupMaterial: meshes the copies and fills the part's tops; reads nothing else.
Result<cam::MaterialModel> setupMaterial(const SetupPart& part);

}  // namespace cad
