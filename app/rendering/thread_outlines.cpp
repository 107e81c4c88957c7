// Cosmetic thread outlines: circles and lines built around each thread's axis.
#include "app/rendering/thread_outlines.h"

#include <array>
#include <cmath>
#include <exception>
#include <numbers>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <Prs3d_LineAspect.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include "app/rendering/looks.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/features/thread_feature.h"

namespace cad::ui {
namespace {

bool isFinite(const gp_XYZ& xyz)
{
    return std::isfinite(xyz.X()) && std::isfinite(xyz.Y()) && std::isfinite(xyz.Z());
}

/// The colour of thread outlines, (224, 150, 60) in 8-bit sRGB.
constexpr std::array<double, 3> kThreadColor{224.0 / 255.0, 150.0 / 255.0, 60.0 / 255.0};

}  // namespace

std::vector<CosmeticThread> bodyThreads(const Document& document, const GeometryObject& body)
{
    std::vector<CosmeticThread> threads;
    for (const std::string& name : body.features()) {
        const DocumentObject* feature = document.findByNameExact(name);
        if (feature == nullptr || !document.isFeatureActive(*feature)) {
            continue;
        }
        try {
            std::vector<CosmeticThread> found;
            if (const ParamFeature* hole = asHoleFeature(feature)) {
                found = holeCosmeticThreads(document, *hole);
            } else if (const ParamFeature* thread = asThreadFeature(feature)) {
                found = threadCosmeticThreads(document, *thread);
            }
            for (CosmeticThread& one : found) {
                if (isOutlinable(one)) {
                    threads.push_back(std::move(one));
                }
            }
        } catch (const Standard_Failure&) {
        } catch (const std::exception&) {
        }
    }
    return threads;
}

Handle(AIS_Shape) makeThreadOutline(const TopoDS_Shape& outline)
{
    Handle(AIS_Shape) shown = new AIS_Shape(outline);
    const Quantity_Color color = srgbColor(kThreadColor);
    shown->SetColor(color);
    shown->Attributes()->SetWireAspect(new Prs3d_LineAspect(color, Aspect_TOL_DASH, 1.4));
    return shown;
}

bool isOutlinable(const CosmeticThread& thread)
{
    return isFinite(thread.start.XYZ()) && isFinite(thread.direction.XYZ()) &&
           thread.direction.XYZ().Modulus() > 0.5 && std::isfinite(thread.radius) && thread.radius > 0.0 &&
           std::isfinite(thread.length) && thread.length > 0.0;
}

TopoDS_Compound threadOutlineShape(const std::vector<CosmeticThread>& threads)
{
    TopoDS_Builder builder;
    TopoDS_Compound outline;
    builder.MakeCompound(outline);
    for (const CosmeticThread& thread : threads) {
        if (!isOutlinable(thread)) {
            continue;
        }
        try {
            const gp_Ax2 axes(thread.start, thread.direction);
            const gp_Vec along = gp_Vec(thread.direction) * thread.length;
            std::array<TopoDS_Edge, 6> edges;
            edges[0] = BRepBuilderAPI_MakeEdge(gp_Circ(axes, thread.radius)).Edge();
            edges[1] = BRepBuilderAPI_MakeEdge(gp_Circ(axes.Translated(along), thread.radius)).Edge();
            for (int quarter = 0; quarter < 4; ++quarter) {
                const double angle = quarter * std::numbers::pi / 2.0;
                const gp_Pnt from = thread.start.Translated((gp_Vec(axes.XDirection()) * std::cos(angle) +
                                                             gp_Vec(axes.YDirection()) * std::sin(angle)) *
                                                            thread.radius);
                edges[static_cast<std::size_t>(2 + quarter)] =
                    BRepBuilderAPI_MakeEdge(from, from.Translated(along)).Edge();
            }
            for (const TopoDS_Edge& edge : edges) {
                builder.Add(outline, edge);
            }
        } catch (const Standard_Failure&) {
        } catch (const std::exception&) {
        }
    }
    return outline;
}

}  // namespace cad::ui
