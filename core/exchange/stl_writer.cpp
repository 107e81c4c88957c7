// STL export: one compound of the bodies, scaled, meshed and written through a temporary file.
#include "core/exchange/stl_writer.h"

#include <algorithm>
#include <cmath>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <StlAPI_Writer.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Trsf.hxx>

#include "core/exchange/file_helpers.h"
#include "core/exchange/kernel_calls.h"

namespace cad {
namespace {

/// The smallest linear deflection the mesher is given, in the file's unit.
constexpr double kSmallestDeflection = 0.0001;

}  // namespace

Result<bool> writeStlFile(const std::vector<ExchangeBody>& bodies, const std::string& path,
                          const StlExportOptions& options, std::chrono::nanoseconds limit)
{
    if (bodies.empty()) return Error{"Nothing to export."};
    const std::string notMeshed = "The shapes couldn't be meshed.";
    const Handle(geometry::Deadline) deadline = new geometry::Deadline(limit);
    const double scale = 1.0 / units::toMillimeters(options.unit);

    // The mesh goes on a copy: the bodies' own faces keep the triangles they are drawn with.
    const Result<TopoDS_Shape> meshed = callTranslator<TopoDS_Shape>(notMeshed, [&]() -> Result<TopoDS_Shape> {
        BRep_Builder builder;
        TopoDS_Compound compound;
        builder.MakeCompound(compound);
        for (const ExchangeBody& body : bodies) {
            if (!body.shape.IsNull()) builder.Add(compound, body.shape);
        }
        TopoDS_Shape shape;
        if (std::abs(scale - 1.0) > 1e-12) {
            gp_Trsf scaling;
            scaling.SetScale(gp_Pnt(0.0, 0.0, 0.0), scale);
            shape = BRepBuilderAPI_Transform(compound, scaling, Standard_True).Shape();
        } else {
            shape = BRepBuilderAPI_Copy(compound, Standard_False, Standard_False).Shape();
        }
        IMeshTools_Parameters parameters;
        parameters.Deflection = std::max(scale * options.deflection, kSmallestDeflection);
        parameters.Angle = options.angularDeflection;
        parameters.Relative = Standard_False;
        parameters.InParallel = Standard_True;
        const BRepMesh_IncrementalMesh mesher(shape, parameters, deadline->Start());
        if (deadline->passed()) {
            return Error{"Meshing the shapes took too long " + limitText(limit) + "; give a larger deflection."};
        }
        if (!mesher.IsDone()) return Error{notMeshed};
        return shape;
    });
    if (!meshed) return Error{meshed.error()};

    Result<void> written = writeThroughTemporaryFile(path, [&](const std::string& temporary) {
        const Result<bool> done = callTranslator<bool>(notMeshed, [&]() -> Result<bool> {
            StlAPI_Writer writer;
            writer.ASCIIMode() = !options.binary;
            return writer.Write(*meshed, temporary.c_str());
        });
        return done.ok() && *done;
    });
    if (!written) return Error{written.error()};
    return true;
}

}  // namespace cad
