// Sheets around planar curves, their splitting, point tests and wire joining.
#include "core/features/planar_tools.h"

#include <algorithm>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <Bnd_Box.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "core/base/kernel_error.h"
#include "core/features/shape_info.h"
#include "core/sketch/sketch_plane.h"

namespace cad::geometry {
namespace {

/// Sketches of at least this many curves are split in the kernel's parallel mode.
constexpr std::size_t kParallelSplitEdges = 32;

}  // namespace

PlaneSheet planeSheet(const gp_Ax3& plane, const TopoDS_Shape& curves)
{
    Bnd_Box box;
    BRepBndLib::Add(curves, box, Standard_True);
    if (box.IsVoid()) return {};
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    box.Get(x0, y0, z0, x1, y1, z1);
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    for (int i = 0; i < 8; ++i) {
        const gp_Pnt corner((i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0);
        const gp_Pnt2d uv = sketch::toSketch(plane, corner);
        umin = i == 0 ? uv.X() : std::min(umin, uv.X());
        umax = i == 0 ? uv.X() : std::max(umax, uv.X());
        vmin = i == 0 ? uv.Y() : std::min(vmin, uv.Y());
        vmax = i == 0 ? uv.Y() : std::max(vmax, uv.Y());
    }
    const double margin = 0.1 * std::max(umax - umin, vmax - vmin) + 1.0;
    PlaneSheet sheet;
    sheet.face =
        BRepBuilderAPI_MakeFace(gp_Pln(plane), umin - margin, umax + margin, vmin - margin, vmax + margin)
            .Face();
    sheet.probe = sketch::toWorld(plane, gp_Pnt2d(umin - margin / 2.0, vmin - margin / 2.0));
    return sheet;
}

std::unique_ptr<BRepAlgoAPI_Splitter> splitSheet(const TopoDS_Face& sheet,
                                                 const std::vector<TopoDS_Edge>& edges)
{
    auto splitter = std::make_unique<BRepAlgoAPI_Splitter>();
    TopTools_ListOfShape arguments;
    arguments.Append(sheet);
    TopTools_ListOfShape tools;
    for (const TopoDS_Edge& edge : edges) tools.Append(edge);
    splitter->SetArguments(arguments);
    splitter->SetTools(tools);
    splitter->SetNonDestructive(Standard_True);
    // The same split either way; the kernel's parallel mode shares the intersections out, which
    // pays once there are many curves.
    const bool parallel = kernelParallel() && edges.size() >= kParallelSplitEdges;
    splitter->SetRunParallel(parallel ? Standard_True : Standard_False);
    splitter->Build();
    if (algorithmFailed(*splitter)) return nullptr;
    return splitter;
}

bool faceContains(const TopoDS_Face& face, const gp_Pnt& point)
{
    const BRepClass_FaceClassifier classifier(face, point, 1e-7, Standard_False, 0.1);
    return classifier.State() == TopAbs_IN;
}

std::vector<TopoDS_Wire> connectEdges(const std::vector<TopoDS_Edge>& edges)
{
    std::vector<TopoDS_Wire> result;
    if (edges.empty()) return result;
    Handle(TopTools_HSequenceOfShape) sequence = new TopTools_HSequenceOfShape;
    for (const TopoDS_Edge& edge : edges) sequence->Append(edge);
    Handle(TopTools_HSequenceOfShape) wires = new TopTools_HSequenceOfShape;
    ShapeAnalysis_FreeBounds::ConnectEdgesToWires(sequence, 1e-6, Standard_False, wires);
    for (int i = 1; i <= wires->Length(); ++i) result.push_back(TopoDS::Wire(wires->Value(i)));
    return result;
}

gp_Pnt edgeMiddle(const TopoDS_Edge& edge)
{
    const BRepAdaptor_Curve curve(edge);
    return curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2.0);
}

}  // namespace cad::geometry
