// The material an operation starts from: the part, and the setup's stock as the operations before
// it leave it, with the highest of either along a tool's straight travel.
#pragma once

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/cam/cam_outputs.h"
#include "core/cam/program_material.h"
#include "core/cam/ring.h"
#include "core/cam/setup_material.h"

namespace cad {

class CamSetup;
class Document;

namespace cam {

/// The part over the setup's own grid, and the stock, cut by the earlier operations, over a
/// coarser one (mm, work coordinates).
struct MaterialBefore {
    MaterialModel setup;  ///< its `part` is read; its stock is the uncut stock
    StockGrid stock;      ///< the stock after the earlier operations
};

/// The cell of the cut stock: half a millimetre, or coarser on stocks wider than 200 mm.
double cutStockCell(const Point3& lower, const Point3& upper);

/// The highest stock or part (mm) over the cells whose centres lie within `radius` of the straight
/// line from `from` to `to`, widened by a cell and a half of each grid for its coarseness; minus
/// infinity where there is none.
double highestMaterial(const MaterialBefore& material, Point2 from, Point2 to, double radius);

/// Calls `visit` with each cell of the part that holds a top and comes within `reach` mm of
/// `centre`: the distance from `centre` to the nearest point of the cell's square (0 inside it) and
/// the part's top there (mm). Where a cell's top stands anywhere within its square, no part
/// lies nearer than that distance.
void forPartAround(const MaterialBefore& material, Point2 centre, double reach,
                   const std::function<void(double distance, double height)>& visit);

}  // namespace cam

/// What materialBefore reads of the document: the setup's part to mesh, its stock and the
/// outputs of the operations that cut it first.
struct MaterialBeforeInputs {
    SetupPart part;
    std::array<double, 6> stockBox{};  ///< the stock in work coordinates: lower x, y, z, upper x, y, z
    bool cylinder = false;
    double cylinderRadius = 0.0;
    /// The outputs of the operations before, in document order, that cut the stock.
    std::vector<cam::OperationOutput> earlier;
};

/// The setup's part, and its stock cut by the toolpaths of its operations before the one named
/// `operation` in document order (by all of them when no operation has that name). Fails as
/// setupMaterial does.
Result<cam::MaterialBefore> materialBefore(const Document& document, const CamSetup& setup,
                                           std::string_view operation);
/// The part of materialBefore that reads the document.
MaterialBeforeInputs materialBeforeInputs(const Document& document, const CamSetup& setup,
                                          std::string_view operation);
/// The rest of materialBefore: meshing and cutting; reads nothing else.
Result<cam::MaterialBefore> materialBefore(const MaterialBeforeInputs& inputs);

}  // namespace cad
