// Lofts through sections: the outer loft, the hole lofts cut out of it, and the face names.
#include "core/features/loft.h"

#include <BRepGProp.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepTools.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>

#include "core/base/kernel_error.h"
#include "core/features/boolean_step.h"
#include "core/features/deadline.h"
#include "core/features/shape_info.h"
#include "core/features/swept_solid.h"

namespace cad::geometry {
namespace {

/// One loft through wires and vertices (a vertex only first or last), named with `word` ("side"
/// or "inner") for the faces made from the first wire's edges.
Result<NamedShape> thruSections(const std::vector<TopoDS_Shape>& shapes, const std::vector<NamedEdge>& curves,
                                bool ruled, const std::string& name, const std::string& word,
                                NameMemory* memory)
{
    BRepOffsetAPI_ThruSections loft(Standard_True, ruled ? Standard_True : Standard_False, kLoftPrecision);
    loft.CheckCompatibility(Standard_True);
    for (const TopoDS_Shape& shape : shapes) {
        if (shape.ShapeType() == TopAbs_VERTEX) {
            loft.AddVertex(TopoDS::Vertex(shape));
        } else {
            loft.AddWire(TopoDS::Wire(shape));
        }
    }
    const Handle(Deadline) deadline = new Deadline(kKernelStepLimit);
    if (!buildBefore(loft, *deadline)) {
        return Error{"The loft took too long to build: try fewer or simpler sections."};
    }
    if (!loft.IsDone()) {
        return Error{"The geometry kernel could not loft through those sections."};
    }
    TopoDS_Shape shape = loft.Shape();
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    if (props.Mass() < 0.0) {
        shape.Reverse();
    }
    NamedShape named;
    if (!loft.FirstShape().IsNull()) {
        named.names.addName(loft.FirstShape(), name + ".start", {});
    }
    if (!loft.LastShape().IsNull()) {
        named.names.addName(loft.LastShape(), name + ".end", {});
    }
    if (!shapes.empty() && shapes.front().ShapeType() == TopAbs_WIRE) {
        const UnderlyingCurveNames lookup(curves);
        const std::string base = name + "." + word;
        for (TopExp_Explorer it(shapes.front(), TopAbs_EDGE); it.More(); it.Next()) {
            const std::string* curve = lookup.find(it.Current());
            const std::string faceName = curve != nullptr ? base + "." + *curve : base;
            for (const TopoDS_Shape& face : loft.Generated(it.Current())) {
                if (face.ShapeType() == TopAbs_FACE) {
                    named.names.addName(face, faceName, {});
                }
            }
        }
    }
    named.shape = shape;
    named.names.reset(shape, memory);
    return named;
}

Result<NamedShape> loftThrough(const std::vector<LoftSection>& sections, bool ruled, const std::string& name,
                               const NameMemorySource& memories)
{
    std::vector<TopoDS_Shape> outer;
    std::vector<std::vector<TopoDS_Shape>> holes(sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const LoftSection& section = sections[i];
        if (section.face.IsNull()) {
            if (section.point.IsNull() || (i != 0 && i + 1 != sections.size())) {
                return Error{"Only the first and last sections can be points."};
            }
            outer.push_back(section.point);
            continue;
        }
        const TopoDS_Wire outerWire = BRepTools::OuterWire(section.face);
        outer.push_back(outerWire);
        for (TopExp_Explorer it(section.face, TopAbs_WIRE); it.More(); it.Next()) {
            if (!it.Current().IsSame(outerWire)) {
                holes[i].push_back(TopoDS::Wire(it.Current()));
            }
        }
    }
    Result<NamedShape> body =
        thruSections(outer, sections.front().curves, ruled, name, "side", memoryOf(memories, "profile"));
    if (!body.ok()) {
        return body;
    }
    const std::size_t holeCount = holes.front().size();
    for (const std::vector<TopoDS_Shape>& sectionHoles : holes) {
        if (sectionHoles.size() != holeCount) {
            return body;
        }
    }
    for (std::size_t j = 0; j < holeCount; ++j) {
        std::vector<TopoDS_Shape> run;
        run.reserve(holes.size());
        for (const std::vector<TopoDS_Shape>& sectionHoles : holes) {
            run.push_back(sectionHoles[j]);
        }
        const Result<NamedShape> inner =
            thruSections(run, sections.front().curves, ruled, name, "inner", nullptr);
        if (!inner.ok()) {
            return inner;
        }
        body = combineWithBody(*body, *inner, CombineOperation::Cut,
                               memoryOf(memories, "hole" + std::to_string(j)));
        if (!body.ok()) {
            return body;
        }
    }
    return body;
}

}  // namespace

Result<NamedShape> loftSections(const std::vector<LoftSection>& sections, bool ruled,
                                const std::string& featureName, const NameMemorySource& memories)
{
    if (sections.size() < 2) {
        return Error{"A loft needs at least two sections."};
    }
    Result<NamedShape> loft = guardKernel<NamedShape>(
        "The loft failed: ", [&] { return loftThrough(sections, ruled, featureName, memories); });
    if (loft.ok() && !isValidShape(loft->shape)) {
        return Error{"The loft doesn't make a valid solid."};
    }
    return loft;
}

}  // namespace cad::geometry
