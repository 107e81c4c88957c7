// The Loft build: each section text read as a sketch region, a whole sketch of one region, a
// face or a point, then lofted.
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/document/sketch_references.h"
#include "core/features/loft.h"
#include "core/features/sweep_kinds.h"

namespace cad {
namespace {

constexpr std::string_view kRegionMark = "/Region(";

/// The section a region reference names: its face and curve names.
Result<geometry::LoftSection> regionSection(const Document& document, const std::string& text)
{
    Result<geometry::ProfileRegions> region = resolveProfile(document, {text});
    if (!region.ok()) {
        return Error{region.error()};
    }
    if (region->regions.empty()) {
        return Error{"'" + text::excerpt(text) +
                     "' can't be a loft section (use a sketch, a face or a point)."};
    }
    geometry::LoftSection section;
    section.face = region->regions.front();
    section.curves = std::move(region->curves);
    return section;
}

Result<geometry::LoftSection> wholeSketchSection(const Document& document, const std::string& text)
{
    const std::string name = referencedObjectName(text);
    Result<geometry::ProfileRegions> regions = sketchSectionRegions(document, name);
    if (!regions.ok()) {
        return Error{regions.error()};
    }
    if (regions->regions.size() != 1) {
        return Error{text::toValidUtf8(name) + " has " + std::to_string(regions->regions.size()) +
                     " closed regions; a loft section needs exactly one."};
    }
    geometry::LoftSection section;
    section.face = regions->regions.front();
    section.curves = std::move(regions->curves);
    return section;
}

Result<geometry::LoftSection> readSection(const Document& document, const std::string& text)
{
    if (text.size() >= 8 && text.find(kRegionMark) != std::string::npos) {
        return regionSection(document, text);
    }
    const Result<ResolvedReference> resolved = resolveReference(document, text);
    if (!resolved.ok()) {
        return Error{resolved.error()};
    }
    geometry::LoftSection section;
    switch (resolved->kind) {
        case ReferenceKind::Point:
        case ReferenceKind::Vertex:
            section.point = resolved->shape;
            if (section.point.IsNull()) {
                section.point = BRepBuilderAPI_MakeVertex(resolved->point.value_or(gp_Pnt())).Vertex();
            }
            return section;
        case ReferenceKind::Face:
            section.face = TopoDS::Face(resolved->shape);
            return section;
        case ReferenceKind::Sketch:
            return wholeSketchSection(document, text);
        default:
            return Error{"'" + text::excerpt(text) +
                         "' can't be a loft section (use a sketch, a face or a point)."};
    }
}

}  // namespace

std::vector<std::string> loftInputs(const Json& params)
{
    return referencedObjects(jsonReferenceList(params, "sections"));
}

Result<geometry::ProfileRegions> sketchSectionRegions(const Document& document, const std::string& name)
{
    const auto* sketch = dynamic_cast<const SketchObject*>(document.findByNameExact(name));
    if (sketch == nullptr) {
        return Error{"The sketch '" + text::toValidUtf8(name) + "' no longer exists."};
    }
    Result<geometry::ProfileRegions> regions =
        geometry::profileRegions(sketch->frame(), sketch->entities(), false);
    if (!regions.ok()) {
        return Error{text::toValidUtf8(name) + ": " + regions.error()};
    }
    return regions;
}

Result<geometry::NamedShape> buildLoft(const Document& document, const Json& params,
                                       const geometry::NamedShape& /*before*/, const std::string& featureName,
                                       const geometry::NameMemorySource& memories)
{
    const std::vector<std::string> texts = jsonReferenceList(params, "sections");
    if (texts.size() < 2) {
        return Error{"Pick at least two sections (sketches, faces, or a point at an end)."};
    }
    std::vector<geometry::LoftSection> sections;
    sections.reserve(texts.size());
    for (const std::string& text : texts) {
        Result<geometry::LoftSection> section = geometry::guardKernel<geometry::LoftSection>(
            "The loft failed: ", [&] { return readSection(document, text); });
        if (!section.ok()) {
            return Error{section.error()};
        }
        sections.push_back(std::move(section).value());
    }
    const bool ruled = params.value("ruled", false);
    return geometry::loftSections(sections, ruled, featureName, memories);
}

}  // namespace cad
