// The feature-pattern kinds and the body-pattern copy: their registry rows, inputs and builds,
// the tools of the features a pattern repeats, and the anchor of path patterns.
#include "core/features/pattern_kinds.h"

#include <algorithm>
#include <cmath>

#include <BRepBndLib.hxx>
#include <gp_Ax2.hxx>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/references.h"
#include "core/features/hole_feature.h"
#include "core/features/pattern_params.h"

namespace cad {
namespace {

void addReferenceTexts(const Json& params, std::initializer_list<std::string_view> keys,
                       std::vector<std::string>& texts)
{
    for (const std::string_view key : keys) {
        std::string text = jsonText(params, key);
        if (!text.empty()) texts.push_back(std::move(text));
    }
}

std::vector<std::string> withPath(const Json& params, std::vector<std::string> texts)
{
    for (std::string& item : jsonReferenceList(params, "path")) texts.push_back(std::move(item));
    return referencedObjects(texts);
}

std::optional<gp_Pnt> boxCentre(const Bnd_Box& box)
{
    if (box.IsVoid()) return std::nullopt;
    double xmin = 0, ymin = 0, zmin = 0, xmax = 0, ymax = 0, zmax = 0;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    return gp_Pnt((xmin + xmax) / 2, (ymin + ymax) / 2, (zmin + zmax) / 2);
}

/// The bounding box of a shape, void for a null shape or when the kernel fails.
Bnd_Box shapeBox(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    if (shape.IsNull()) return box;
    geometry::withKernelGuard([&] { BRepBndLib::Add(shape, box, true); },
                              [&](const std::string&) { box.SetVoid(); });
    return box;
}

std::string cannotRepeat(const std::string& text, std::string_view type)
{
    return text + " (" + std::string(type) +
           ") can't be repeated; pattern the features that make the shape (extrude, revolve, sweep, loft, "
           "hole), or the whole body.";
}

/// The feature the text names: exactly, else by the document's lookup rules.
const DocumentObject* featureNamed(const Document& document, const std::string& text)
{
    if (const DocumentObject* exact = document.objectNamed(text)) return exact;
    return document.findByName(text);
}

Result<geometry::NamedShape> buildPatternOfKind(const Document& document, std::string_view kind,
                                                const Json& params, const geometry::NamedShape& before,
                                                const std::string& featureName,
                                                const geometry::NameMemorySource& memories,
                                                const gp_Pnt& anchor)
{
    Result<geometry::TransformList> transforms = patternTransforms(document, kind, params, anchor);
    if (!transforms) return Error{transforms.error()};
    return patternFeatures(document, params, before, featureName, *transforms, memories);
}

}  // namespace

void registerPatternKinds(std::vector<ParamFeatureKind>& kinds)
{
    kinds.push_back(
        {"RectangularPattern", "RectangularPattern", featurePatternInputs, buildRectangularPattern, false});
    kinds.push_back(
        {"CircularPattern", "CircularPattern", featurePatternInputs, buildCircularPattern, false});
    kinds.push_back({"PathPattern", "PathPattern", featurePatternInputs, buildPathPattern, false});
    kinds.push_back({"Mirror", "Mirror", featurePatternInputs, buildMirrorFeatures, false});
    kinds.push_back({"PatternBody", "Pattern", patternBodyInputs, buildPatternBody, true});
}

std::vector<std::string> featurePatternInputs(const Json& params)
{
    std::vector<std::string> texts;
    addReferenceTexts(params, {"direction", "direction2", "axis", "plane"}, texts);
    return withPath(params, std::move(texts));
}

std::vector<std::string> patternBodyInputs(const Json& params)
{
    std::vector<std::string> texts;
    addReferenceTexts(params, {"source", "set", "direction", "direction2", "axis"}, texts);
    return withPath(params, std::move(texts));
}

Result<PatternTools> patternTools(const Document& document, const std::vector<std::string>& names)
{
    PatternTools collected;
    for (const std::string& text : names) {
        const DocumentObject* object = featureNamed(document, text);
        if (object == nullptr) return Error{"There's no feature named '" + text + "'."};
        if (const ParamFeature* hole = asHoleFeature(object)) {
            Result<std::vector<HolePlacement>> placements =
                holePlacements(document, holeSpecOf(hole->params()));
            if (!placements) return Error{hole->name() + ": " + placements.error()};
            for (const HolePlacement& placement : *placements) collected.bounds.Add(placement.position);
            collected.holes.push_back(hole);
            continue;
        }
        const auto* feature = dynamic_cast<const ParamFeature*>(object);
        const ParamFeatureKind* kind = feature != nullptr ? findFeatureKind(feature->kind()) : nullptr;
        if (kind != nullptr && kind->combineByOperation) {
            std::string operation = jsonText(feature->params(), "operation");
            if (operation.empty()) operation = "new_body";
            if (operation == "intersect") {
                return Error{feature->name() + " intersects; that can't be repeated."};
            }
            Json alone = feature->params().is_object() ? feature->params() : Json::object();
            alone["operation"] = "new_body";
            Result<geometry::NamedShape> tool =
                buildParamFeature(document, feature->kind(), alone, geometry::NamedShape{}, feature->name());
            if (!tool) return Error{feature->name() + ": " + tool.error()};
            collected.bounds.Add(shapeBox(tool->shape));
            collected.tools.push_back({std::move(tool).value(), operation == "cut"});
            continue;
        }
        return Error{cannotRepeat(text, object->typeName())};
    }
    return collected;
}

Result<geometry::NamedShape> patternFeatures(const Document& document, const Json& params,
                                             const geometry::NamedShape& before, const std::string& name,
                                             const geometry::TransformList& transforms,
                                             const geometry::NameMemorySource& memories)
{
    if (transforms.empty()) return Error{"A pattern needs at least two copies."};
    const std::vector<std::string> features = jsonReferenceList(params, "features");
    if (features.empty()) return geometry::repeatBody(before, transforms, name, memories);
    Result<PatternTools> tools = patternTools(document, features);
    if (!tools) return Error{tools.error()};
    geometry::NamedShape current = before;
    if (!tools->tools.empty()) {
        Result<geometry::RepeatedCopies> repeated =
            geometry::repeatTools(current, tools->tools, transforms, name, memories);
        if (!repeated) return Error{repeated.error()};
        document.noteOnBuild(geometry::missingCopiesText(*repeated));
        current = std::move(repeated->shape);
    }
    for (std::size_t h = 0; h < tools->holes.size(); ++h) {
        const ParamFeature& hole = *tools->holes[h];
        const HoleSpec spec = holeSpecOf(hole.params());
        const Result<ResolvedHole> resolved = resolveHoleSpec(spec);
        const Result<std::vector<HolePlacement>> placements = holePlacements(document, spec);
        if (!resolved || !placements) return Error{hole.name() + " can't be repeated."};
        // Every copy's holes in one cut, each named after its copy.
        std::vector<HolePlacement> moved;
        moved.reserve(transforms.size() * placements->size());
        for (std::size_t k = 0; k < transforms.size(); ++k) {
            const std::string copy = hole.name() + "@" + name + "." + std::to_string(k + 2);
            for (HolePlacement placement : *placements) {
                placement.position.Transform(transforms[k]);
                placement.direction.Transform(transforms[k]);
                placement.feature = copy;
                moved.push_back(std::move(placement));
            }
        }
        Result<geometry::NamedShape> cut =
            geometry::cutHoles(current, moved, *resolved, hole.name(),
                               geometry::memoryOf(memories, "copies.hole" + std::to_string(h + 1)));
        if (!cut) return Error{cut.error()};
        current = std::move(cut).value();
    }
    return current;
}

gp_Pnt patternAnchor(const Document& document, const Json& params, const geometry::NamedShape& before)
{
    Result<PatternTools> tools = patternTools(document, jsonReferenceList(params, "features"));
    if (tools && !tools->bounds.IsVoid()) return boxCentre(tools->bounds).value_or(gp::Origin());
    return boxCentre(shapeBox(before.shape)).value_or(gp::Origin());
}

Result<geometry::NamedShape> buildRectangularPattern(const Document& document, const Json& params,
                                                     const geometry::NamedShape& before,
                                                     const std::string& featureName,
                                                     const geometry::NameMemorySource& memories)
{
    return buildPatternOfKind(document, "rectangular", params, before, featureName, memories, gp::Origin());
}

Result<geometry::NamedShape> buildCircularPattern(const Document& document, const Json& params,
                                                  const geometry::NamedShape& before,
                                                  const std::string& featureName,
                                                  const geometry::NameMemorySource& memories)
{
    return buildPatternOfKind(document, "circular", params, before, featureName, memories, gp::Origin());
}

Result<geometry::NamedShape> buildPathPattern(const Document& document, const Json& params,
                                              const geometry::NamedShape& before,
                                              const std::string& featureName,
                                              const geometry::NameMemorySource& memories)
{
    const gp_Pnt anchor = patternAnchor(document, params, before);
    return buildPatternOfKind(document, "path", params, before, featureName, memories, anchor);
}

Result<geometry::NamedShape> buildMirrorFeatures(const Document& document, const Json& params,
                                                 const geometry::NamedShape& before,
                                                 const std::string& featureName,
                                                 const geometry::NameMemorySource& memories)
{
    const std::string plane = jsonText(params, "plane");
    if (plane.empty()) return Error{"Pick the mirror plane."};
    Result<ResolvedReference> resolved = resolveReference(document, plane);
    if (!resolved) return Error{resolved.error()};
    const bool planeLike = resolved->kind == ReferenceKind::Plane || resolved->kind == ReferenceKind::Face;
    if (!resolved->plane || !planeLike)
        return Error{"'" + text::excerpt(plane) + "' isn't a plane or flat face."};
    const gp_Ax2 frame(resolved->plane->Location(), resolved->plane->Direction());
    return patternFeatures(document, params, before, featureName, {geometry::mirrorTransform(frame)},
                           memories);
}

Result<geometry::NamedShape> buildPatternBody(const Document& document, const Json& params,
                                              const geometry::NamedShape& /*before*/,
                                              const std::string& featureName,
                                              const geometry::NameMemorySource& memories)
{
    const std::string source = jsonText(params, "source");
    if (source.empty()) return Error{"Pick the body to pattern."};
    Result<ResolvedReference> resolved = resolveReference(document, source);
    if (!resolved) return Error{resolved.error()};
    if (resolved->shape.IsNull()) return Error{"'" + text::excerpt(source) + "' has no shape to pattern."};

    geometry::NamedShape named;
    named.shape = resolved->shape;
    const GeometryObject* body = document.findAs<GeometryObject>(source);
    if (body != nullptr && body->shape().shape.IsSame(resolved->shape)) {
        named.names = body->shape().names;
    } else {
        Result<geometry::ElementNames> sided =
            geometry::guardKernel<geometry::ElementNames>("The pattern couldn't name its source: ", [&] {
                return Result<geometry::ElementNames>(
                    geometry::nameFacesBySide(featureName, resolved->shape));
            });
        if (!sided) return Error{sided.error()};
        named.names = std::move(sided).value();
    }
    const gp_Pnt anchor = boxCentre(shapeBox(resolved->shape)).value_or(gp::Origin());
    Result<geometry::TransformList> transforms =
        patternTransforms(document, jsonText(params, "pattern"), params, anchor);
    if (!transforms) return Error{transforms.error()};

    double index = 2;
    if (params.contains("index")) {
        if (!params.at("index").is_number()) return Error{"The pattern copy's 'index' must be a number."};
        index = std::trunc(params.at("index").get<double>());
    }
    const double available = static_cast<double>(transforms->size());
    if (index < 2 || index - 2 >= available) {
        const double shown = std::clamp(index, -1e15, 1e15);
        return Error{"The pattern no longer has a copy " + std::to_string(static_cast<long long>(shown)) +
                     "."};
    }
    const gp_Trsf& transform = (*transforms)[static_cast<std::size_t>(index - 2)];
    return geometry::guardKernel<geometry::NamedShape>("The pattern couldn't copy its source: ", [&] {
        return Result<geometry::NamedShape>(geometry::transformNamed(named, transform, "@" + featureName,
                                                                     geometry::memoryOf(memories, "copy")));
    });
}

}  // namespace cad
