// The Unfold and Fold builds: a body laid flat in its history, and folded back up with what was
// cut from it or added to it while flat (flats moved rigidly, cuts through bends wrapped round them).
#include <algorithm>
#include <cmath>
#include <memory>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "core/base/kernel_error.h"
#include "core/document/document.h"
#include "core/document/face_normal.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/features/boolean_step.h"
#include "core/sheetmetal/sheet_metal_kinds.h"
#include "core/sheetmetal/sheet_values.h"
#include "core/sheetmetal/unfold.h"

namespace cad {
namespace {

constexpr double kTinyVolume = 1e-6;

double volumeOf(const TopoDS_Shape& shape)
{
    if (shape.IsNull()) return 0.0;
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

/// The body laid flat as its Unfold lays it: the pieces and the flat solid.
struct FlatBody {
    sheet::Unfolding unfolding;
    TopoDS_Shape solid;
};

Result<FlatBody> layFlat(const Document& document, const Json& params, const geometry::NamedShape& bent,
                         const std::string& unfoldName)
{
    if (bent.shape.IsNull()) return Error{"There's no body to lay flat."};
    const GeometryObject* body = document.bodyOfFeature(unfoldName);
    const std::optional<SheetRules> rules =
        body != nullptr ? sheetRulesOfBody(document, *body, unfoldName) : std::optional<SheetRules>();
    const double k = rules ? rules->kFactor : (body != nullptr ? materialKFactor(document, *body) : 0.44);
    std::optional<double> thickness;
    if (rules && rules->thickness > 1e-9) thickness = rules->thickness;
    TopoDS_Shape face;
    const std::string faceText = sheet::jsonTextOf(params, "face");
    if (!faceText.empty()) {
        const std::size_t slash = faceText.find('/');
        face = bent.names.element(slash == std::string::npos ? faceText : faceText.substr(slash + 1));
        if (face.IsNull() || face.ShapeType() != TopAbs_FACE) {
            return Error{"'" + faceText + "' isn't a face of this body."};
        }
    }
    Result<sheet::Unfolding> unfolding =
        sheet::unfoldSheet(bent.shape, k, thickness, face, 0.01, rules ? rules->bendTable : BendTable{});
    if (!unfolding) return Error{unfolding.error()};
    return geometry::guardKernel<FlatBody>("The unfold failed: ", [&]() -> Result<FlatBody> {
        FlatBody flat{std::move(*unfolding), {}};
        const gp_Vec into = gp_Vec(flat.unfolding.plane.Direction()) * -flat.unfolding.thickness;
        TopoDS_Shape made = BRepPrimAPI_MakePrism(flat.unfolding.flatFaces, into).Shape();
        int solids = 0;
        TopoDS_Shape only;
        for (TopExp_Explorer it(made, TopAbs_SOLID); it.More(); it.Next()) {
            ++solids;
            only = it.Current();
        }
        if (solids == 0) return Error{"The flat pattern came out empty."};
        flat.solid = solids == 1 ? only : made;
        return flat;
    });
}

/// A prism over a flat piece, `above` mm out of the flat side and `below` mm past the thickness.
TopoDS_Shape pieceRegion(const sheet::Unfolding& unfolding, const TopoDS_Face& flat, double above,
                         double below)
{
    const gp_Vec normal(unfolding.plane.Direction());
    gp_Trsf lift;
    lift.SetTranslation(normal * above);
    const TopoDS_Shape raised = flat.Moved(TopLoc_Location(lift));
    return BRepPrimAPI_MakePrism(raised, normal * -(above + unfolding.thickness + below)).Shape();
}

Result<TopoDS_Shape> boolean(const TopoDS_Shape& a, const TopoDS_Shape& b, bool common)
{
    return geometry::guardKernel<TopoDS_Shape>("The fold failed: ", [&]() -> Result<TopoDS_Shape> {
        const Handle(geometry::Deadline) deadline = new geometry::Deadline(geometry::kKernelStepLimit);
        TopTools_ListOfShape arguments, tools;
        arguments.Append(a);
        tools.Append(b);
        std::unique_ptr<BRepAlgoAPI_BooleanOperation> run;
        if (common) {
            run = std::make_unique<BRepAlgoAPI_Common>();
        } else {
            run = std::make_unique<BRepAlgoAPI_Cut>();
        }
        run->SetArguments(arguments);
        run->SetTools(tools);
        run->SetFuzzyValue(1e-5);
        run->Build(deadline->Start());
        if (deadline->passed()) return Error{"The fold took too long working out what changed while flat."};
        if (geometry::algorithmFailed(*run))
            return Error{"The fold couldn't work out what changed while flat."};
        return run->Shape();
    });
}

/// The faces of the piece that lie in the flat side's plane, facing out.
std::vector<TopoDS_Face> flatSideFaces(const TopoDS_Shape& piece, const gp_Ax3& plane)
{
    std::vector<TopoDS_Face> faces;
    for (TopExp_Explorer it(piece, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        const std::optional<gp_Dir> normal = geometry::planarFaceNormal(face);
        if (!normal || normal->Dot(plane.Direction()) < 1.0 - 1e-9) continue;
        const gp_Pnt p =
            BRep_Tool::Pnt(TopExp::FirstVertex(TopoDS::Edge(TopExp_Explorer(face, TopAbs_EDGE).Current())));
        if (std::abs(gp_Vec(plane.Location(), p).Dot(gp_Vec(plane.Direction()))) < 1e-5)
            faces.push_back(face);
    }
    return faces;
}

/// A cut through the sheet over a bend's flat strip, wrapped round the bend.
Result<TopoDS_Shape> wrapThroughCut(const sheet::BendPlacement& bend, const sheet::Unfolding& unfolding,
                                    const TopoDS_Shape& piece)
{
    double footprint = 0.0;
    std::vector<TopoDS_Face> faces = flatSideFaces(piece, unfolding.plane);
    for (const TopoDS_Face& face : faces) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(face, props);
        footprint += props.Mass();
    }
    if (faces.empty() ||
        std::abs(footprint * unfolding.thickness - volumeOf(piece)) > 1e-3 * volumeOf(piece) + 1e-6) {
        return Error{"Only cuts right through the sheet can be carried round a bend."};
    }
    TopoDS_Compound tools;
    BRep_Builder builder;
    builder.MakeCompound(tools);
    const double margin = 0.1 * unfolding.thickness;
    for (const TopoDS_Face& face : faces) {
        for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next()) {
            std::vector<gp_Pnt> points;
            for (BRepTools_WireExplorer e(TopoDS::Wire(w.Current()), face); e.More(); e.Next()) {
                const BRepAdaptor_Curve curve(e.Current());
                GCPnts_QuasiUniformDeflection samples(curve, 0.01);
                if (!samples.IsDone()) continue;
                std::vector<gp_Pnt> along;
                for (int i = 1; i < samples.NbPoints(); ++i) along.push_back(samples.Value(i));
                if (e.Current().Orientation() == TopAbs_REVERSED) {
                    along.clear();
                    for (int i = samples.NbPoints(); i > 1; --i) along.push_back(samples.Value(i));
                }
                points.insert(points.end(), along.begin(), along.end());
            }
            if (points.size() < 3) continue;
            BRepBuilderAPI_MakePolygon inner, outer;
            for (const gp_Pnt& p : points) {
                inner.Add(sheet::bendPointOf(bend, p, -margin));
                outer.Add(sheet::bendPointOf(bend, p, unfolding.thickness + margin));
            }
            inner.Close();
            outer.Close();
            BRepOffsetAPI_ThruSections loft(true, true);
            loft.AddWire(inner.Wire());
            loft.AddWire(outer.Wire());
            loft.Build();
            if (!loft.IsDone()) return Error{"A cut across a bend couldn't be wrapped round it."};
            builder.Add(tools, loft.Shape());
        }
    }
    return TopoDS_Shape(tools);
}

geometry::NamedShape named(const TopoDS_Shape& shape, const std::string& name)
{
    geometry::NamedShape tool;
    tool.shape = shape;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
        tool.names.addName(it.Current(), name, {});
    tool.names.reset(shape);
    return tool;
}

/// The last Unfold before the fold in its body's history; empty when there is none.
std::string unfoldBefore(const Document& document, const GeometryObject& body, const std::string& foldName)
{
    std::string found;
    for (const std::string& name : body.features()) {
        if (name == foldName) break;
        const auto* feature = dynamic_cast<const ParamFeature*>(document.objectNamed(name));
        if (feature != nullptr && feature->kind() == "Unfold" && document.isFeatureActive(*feature))
            found = name;
    }
    return found;
}

}  // namespace

Result<geometry::NamedShape> buildUnfold(const Document& document, const Json& params,
                                         const geometry::NamedShape& before, const std::string& featureName,
                                         const geometry::NameMemorySource& memories)
{
    Result<FlatBody> flat = layFlat(document, params, before, featureName);
    if (!flat) return Error{flat.error()};
    return geometry::guardKernel<geometry::NamedShape>(
        "The unfold failed: ", [&]() -> Result<geometry::NamedShape> {
            geometry::NamedShape result;
            result.shape = flat->solid;
            const gp_Ax3& plane = flat->unfolding.plane;
            for (TopExp_Explorer it(result.shape, TopAbs_FACE); it.More(); it.Next()) {
                const std::optional<gp_Dir> normal = geometry::planarFaceNormal(TopoDS::Face(it.Current()));
                const double along = normal ? normal->Dot(plane.Direction()) : 0.0;
                const char* word = along > 1.0 - 1e-9 ? ".flat" : (along < -1.0 + 1e-9 ? ".back" : ".edge");
                result.names.addName(it.Current(), featureName + word, {});
            }
            result.names.reset(result.shape, geometry::memoryOf(memories, "flat"));
            return result;
        });
}

Result<geometry::NamedShape> buildFold(const Document& document, const Json& params,
                                       const geometry::NamedShape& before, const std::string& featureName,
                                       const geometry::NameMemorySource& memories)
{
    const Result<bool> open = sheet::flagParam(params, "open", false);
    if (!open) return Error{open.error()};
    const GeometryObject* body = document.bodyOfFeature(featureName);
    const std::string unfoldName =
        body != nullptr ? unfoldBefore(document, *body, featureName) : std::string();
    if (unfoldName.empty()) return Error{"There's no Unfold before this fold to fold back."};
    if (*open) return before;

    const geometry::NamedShape* bent = featureStateAt(document, unfoldName);
    const auto* unfold = dynamic_cast<const ParamFeature*>(document.objectNamed(unfoldName));
    if (bent == nullptr || unfold == nullptr)
        return Error{"The part before " + unfoldName + " couldn't be rebuilt."};
    const std::vector<std::string>& features = body->features();
    const auto at = std::find(features.begin(), features.end(), unfoldName);
    if (at + 1 == features.end() || *(at + 1) == featureName) return *bent;
    const geometry::NamedShape* laid = featureStateAt(document, *(at + 1));
    if (laid == nullptr || laid->shape.IsNull())
        return Error{"The part after " + unfoldName + " couldn't be rebuilt."};

    Result<FlatBody> flat = layFlat(document, unfold->params(), *bent, unfoldName);
    if (!flat) return Error{flat.error()};
    const sheet::Unfolding& unfolding = flat->unfolding;
    if (before.shape.IsNull()) return Error{"Nothing is left of the flat part to fold."};
    const Result<TopoDS_Shape> removed = boolean(laid->shape, before.shape, false);
    if (!removed) return Error{removed.error()};
    const Result<TopoDS_Shape> added = boolean(before.shape, laid->shape, false);
    if (!added) return Error{added.error()};
    const double removedVolume = volumeOf(*removed);
    const double addedVolume = volumeOf(*added);

    Bnd_Box box;
    BRepBndLib::Add(before.shape, box);
    const double reach = box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());

    TopoDS_Compound cuts, joins;
    BRep_Builder builder;
    builder.MakeCompound(cuts);
    builder.MakeCompound(joins);
    double placedAdded = 0.0;
    const double slack = 0.01 * unfolding.thickness;
    for (const sheet::FlatPiece& piece : unfolding.pieces) {
        if (removedVolume > kTinyVolume) {
            const Result<TopoDS_Shape> part =
                boolean(*removed, pieceRegion(unfolding, piece.flat, slack, slack), true);
            if (!part) return Error{part.error()};
            if (volumeOf(*part) > kTinyVolume) {
                if (piece.bend < 0) {
                    builder.Add(cuts, BRepBuilderAPI_Transform(*part, piece.move.Inverted(), true).Shape());
                } else {
                    const Result<TopoDS_Shape> wrapped = geometry::guardKernel<TopoDS_Shape>(
                        "The fold failed: ",
                        [&] { return wrapThroughCut(unfolding.bends[piece.bend], unfolding, *part); });
                    if (!wrapped) return Error{wrapped.error()};
                    builder.Add(cuts, *wrapped);
                }
            }
        }
        if (addedVolume > kTinyVolume) {
            const double around = piece.bend < 0 ? reach : slack;
            const Result<TopoDS_Shape> part =
                boolean(*added, pieceRegion(unfolding, piece.flat, around, around), true);
            if (!part) return Error{part.error()};
            const double volume = volumeOf(*part);
            if (volume > kTinyVolume) {
                if (piece.bend >= 0) return Error{"Material added over a bend while flat can't be folded."};
                builder.Add(joins, BRepBuilderAPI_Transform(*part, piece.move.Inverted(), true).Shape());
                placedAdded += volume;
            }
        }
    }
    if (addedVolume > kTinyVolume && std::abs(placedAdded - addedVolume) > 1e-3 * addedVolume + kTinyVolume) {
        return Error{"Material added while flat beyond the part's outline can't be folded."};
    }
    geometry::NamedShape result = *bent;
    if (removedVolume > kTinyVolume) {
        Result<geometry::NamedShape> cut =
            geometry::combineWithBody(result, named(cuts, featureName + ".cut"),
                                      geometry::CombineOperation::Cut, geometry::memoryOf(memories, "cut"));
        if (!cut) return cut;
        result = std::move(*cut);
    }
    if (placedAdded > kTinyVolume) {
        Result<geometry::NamedShape> joined =
            geometry::combineWithBody(result, named(joins, featureName + ".added"),
                                      geometry::CombineOperation::Join, geometry::memoryOf(memories, "join"));
        if (!joined) return joined;
        result = std::move(*joined);
    }
    return result;
}

}  // namespace cad
