// The shell builder: the faces to open looked up by name, the kernel's thick solid, the checks of
// its result and the names of the walls, the inner or outer skin and the rim.
#include "core/features/shell.h"

#include <cmath>
#include <numbers>
#include <optional>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <GProp_GProps.hxx>
#include <Message_ProgressRange.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/features/deadline.h"
#include "core/features/shape_info.h"

namespace cad::geometry {
namespace {

constexpr double kZeroLength = 1e-7;       // mm
constexpr double kZeroVolume = 1e-7;       // mm³
constexpr double kOffsetTolerance = 1e-4;  // mm
constexpr double kParallel = 1e-9;         // radians
constexpr double kOnPlane = 1e-6;          // mm

constexpr const char* kLeadIn = "The shell couldn't be built: ";
constexpr const char* kMayBeTooThick =
    "The shell couldn't be built: the walls may be too thick for the body's shape.";
constexpr const char* kTooThick =
    "The shell couldn't be built: the walls are too thick for the body's shape.";

double volumeOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

/// The plane of a planar face; nothing for any other surface.
std::optional<gp_Pln> planeOf(const TopoDS_Shape& face)
{
    const BRepAdaptor_Surface surface(TopoDS::Face(face), Standard_False);
    if (surface.GetType() != GeomAbs_Plane) {
        return std::nullopt;
    }
    return surface.Plane();
}

/// Whether the face's plane is the removed face's plane, either way round.
bool coplanar(const gp_Pln& face, const gp_Pln& removed)
{
    const double angle = face.Axis().Direction().Angle(removed.Axis().Direction());
    if (angle > kParallel && angle < std::numbers::pi - kParallel) {
        return false;
    }
    const gp_Vec offset(removed.Location(), face.Location());
    return std::abs(offset.Dot(gp_Vec(removed.Axis().Direction()))) < kOnPlane;
}

/// A face to remove, with the name it was given.
struct Opening {
    TopoDS_Shape face;
    std::string name;
};

/// The names of the thick solid's faces: the body's faces carried, their offsets inner or
/// outer, and the rim where each opening was.
NamedShape nameShell(BRepOffsetAPI_MakeThickSolid& builder, const TopoDS_Shape& result,
                     const NamedShape& body, const std::vector<Opening>& openings, bool outward,
                     const std::string& featureName, NameMemory* memory)
{
    TopTools_MapOfShape removed;
    for (const Opening& opening : openings) {
        removed.Add(opening.face);
    }
    TopTools_IndexedMapOfShape resultFaces;
    TopExp::MapShapes(result, TopAbs_FACE, resultFaces);

    NamedShape named;
    named.shape = result;
    ElementNames& names = named.names;
    const std::string rim = featureName + ".rim(";
    const std::string skin = featureName + (outward ? ".outer(" : ".inner(");

    const std::vector<std::pair<std::string, TopoDS_Shape>> bodyFaces = body.names.ofKind(TopAbs_FACE);
    TopTools_MapOfShape bodyFaceSet;
    for (const auto& [name, face] : bodyFaces) {
        bodyFaceSet.Add(face);
        if (removed.Contains(face)) {
            for (const TopoDS_Shape& image : builder.Modified(face))
                names.addName(image, rim + name + ")", {});
            for (const TopoDS_Shape& image : builder.Generated(face))
                names.addName(image, rim + name + ")", {});
            continue;
        }
        if (resultFaces.Contains(face)) {
            names.addName(face, name, {});
        }
        for (const TopoDS_Shape& image : builder.Modified(face)) {
            if (!image.IsSame(face)) names.addName(image, skin + name + ")", {});
        }
        for (const TopoDS_Shape& image : builder.Generated(face)) {
            if (!image.IsSame(face)) names.addName(image, skin + name + ")", {});
        }
    }

    std::vector<std::pair<const Opening*, gp_Pln>> planarOpenings;
    for (const Opening& opening : openings) {
        if (const std::optional<gp_Pln> plane = planeOf(opening.face)) {
            planarOpenings.emplace_back(&opening, *plane);
        }
    }
    if (!planarOpenings.empty()) {
        for (int i = 1; i <= resultFaces.Extent(); ++i) {
            const TopoDS_Shape& face = resultFaces(i);
            if (bodyFaceSet.Contains(face)) {
                continue;
            }
            const std::optional<gp_Pln> plane = planeOf(face);
            if (!plane) {
                continue;
            }
            for (const auto& [opening, removedPlane] : planarOpenings) {
                if (coplanar(*plane, removedPlane)) {
                    names.addName(face, rim + opening->name + ")", {});
                }
            }
        }
    }

    for (const auto& [name, edge] : body.names.ofKind(TopAbs_EDGE)) {
        for (const TopoDS_Shape& image : builder.Generated(edge)) names.addName(image, rim + name + ")", {});
    }
    names.reset(result, memory);
    return named;
}

/// A copy of `body` with its names on the copy's elements. The thick solid raises the tolerances
/// of the edges and vertices it works on in place: built on a copy, the body's own shape, which
/// the document and the undo history still hold, stays as it was.
NamedShape copyOf(const NamedShape& body)
{
    BRepBuilderAPI_Copy copier(body.shape, Standard_True, Standard_False);
    NamedShape copy;
    copy.shape = copier.Shape();
    copy.names.entries.reserve(body.names.entries.size());
    for (const ElementName& entry : body.names.entries) {
        copy.names.entries.push_back(
            {copier.ModifiedShape(entry.shape).Oriented(entry.shape.Orientation()), entry.name});
    }
    return copy;
}

}  // namespace

Result<NamedShape> shell(const NamedShape& original, const std::vector<std::string>& faces, double thickness,
                         bool outward, const std::string& featureName, const NameMemorySource& memories)
{
    if (original.shape.IsNull()) {
        return Error{"A shell needs a body to hollow."};
    }
    if (faces.empty()) {
        return Error{"Choose at least one face to remove (where the shell is open)."};
    }
    // NaN fails this test too.
    if (!(thickness > kZeroLength)) {
        return Error{"The shell thickness must be greater than zero."};
    }
    if (!std::isfinite(thickness)) {
        return Error{kMayBeTooThick};
    }
    return guardKernel<NamedShape>(kLeadIn, [&]() -> Result<NamedShape> {
        const NamedShape body = copyOf(original);
        std::vector<Opening> openings;
        TopTools_ListOfShape closing;
        for (const std::string& name : faces) {
            const TopoDS_Shape element = body.names.element(name);
            if (element.IsNull() || element.ShapeType() != TopAbs_FACE) {
                return Error{text::excerpt(name) + " no longer exists: the geometry it was on has changed."};
            }
            closing.Append(element);
            openings.push_back({element, name});
        }

        BRepOffsetAPI_MakeThickSolid builder;
        const Handle(Deadline) deadline = new Deadline(kKernelStepLimit);
        builder.MakeThickSolidByJoin(body.shape, closing, outward ? thickness : -thickness, kOffsetTolerance,
                                     BRepOffset_Skin, Standard_False, Standard_False, GeomAbs_Intersection,
                                     Standard_False, deadline->Start());
        if (deadline->passed()) {
            return Error{"The shell took too long to build: try a simpler body or fewer open faces."};
        }
        if (!builder.IsDone() || !isValidShape(builder.Shape())) {
            return Error{kMayBeTooThick};
        }
        const TopoDS_Shape result = builder.Shape();
        const double volume = volumeOf(result);
        const bool oneSolid = countSubShapes(result, TopAbs_SOLID) == 1;
        if (!oneSolid || !(volume > kZeroVolume) ||
            (!outward && !(volume < volumeOf(body.shape) - kZeroVolume))) {
            return Error{kTooThick};
        }
        return nameShell(builder, result, body, openings, outward, featureName, memoryOf(memories, "shell"));
    });
}

}  // namespace cad::geometry
