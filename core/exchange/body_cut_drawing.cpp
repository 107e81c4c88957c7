// A body's cut drawing: the body and its face looked up, then the flat pattern or the cut paths.
#include "core/exchange/body_cut_drawing.h"

#include <TopAbs_ShapeEnum.hxx>

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/sheetmetal/flat_pattern.h"
#include "core/sheetmetal/sheet_rules.h"

namespace cad {
namespace {

CutDrawingSources sheetMetalSources()
{
    CutDrawingSources sources;
    sources.flatPattern = [](const Document& document, const GeometryObject& body, const TopoDS_Shape& face,
                             double deflection) -> std::optional<Result<CutDrawing>> {
        const std::optional<SheetRules> rules = sheetRulesOfBody(document, body);
        if (!rules) return std::nullopt;
        Result<geometry::FlatPattern> pattern = geometry::flatPattern(
            body.shape().shape, rules->kFactor, rules->thickness, face, deflection, rules->bendTable);
        if (!pattern) return Result<CutDrawing>(Error{pattern.error()});
        return Result<CutDrawing>(static_cast<CutDrawing>(std::move(*pattern)));
    };
    sources.cutPaths = geometry::cutPaths;
    return sources;
}

CutDrawingSources& currentSources()
{
    static CutDrawingSources sources = sheetMetalSources();
    return sources;
}

/// The face `text` names on `body`: the element after the first '/', whose prefix must designate
/// the body itself. A null shape with the failure message when it names none.
Result<TopoDS_Shape> faceOf(const Document& document, const GeometryObject& body, const std::string& text)
{
    const std::size_t slash = text.find('/');
    if (slash != std::string::npos &&
        document.findAs<GeometryObject>(std::string_view(text).substr(0, slash)) != &body) {
        // Another object's face is not one of this body's, whatever its element is called.
        return Error{body.name() + " has no face '" + text + "'."};
    }
    const std::string element = slash == std::string::npos ? text : text.substr(slash + 1);
    const TopoDS_Shape face = body.shape().names.element(element);
    if (face.IsNull() || face.ShapeType() != TopAbs_FACE)
        return Error{body.name() + " has no face '" + element + "'."};
    return face;
}

}  // namespace

const CutDrawingSources& cutDrawingSources()
{
    return currentSources();
}

ScopedCutDrawingSources::ScopedCutDrawingSources(CutDrawingSources sources)
    : previous_(std::move(currentSources()))
{
    currentSources() = std::move(sources);
}

ScopedCutDrawingSources::~ScopedCutDrawingSources()
{
    currentSources() = std::move(previous_);
}

Result<CutDrawing> bodyCutDrawing(const Document& document, const std::string& body, const std::string& face)
{
    const auto* object = document.findAs<GeometryObject>(body);
    if (object == nullptr || object->shape().shape.IsNull()) return Error{"No body named '" + body + "'."};
    TopoDS_Shape chosen;
    if (!face.empty()) {
        Result<TopoDS_Shape> found = faceOf(document, *object, face);
        if (!found) return Error{found.error()};
        chosen = *found;
    }
    const CutDrawingSources& sources = cutDrawingSources();
    std::optional<Result<CutDrawing>> flat =
        sources.flatPattern(document, *object, chosen, kBodyDrawingDeflection);
    if (flat) {
        if (!*flat) return Error{object->name() + ": " + flat->error()};
        return std::move(**flat);
    }
    return sources.cutPaths(object->shape().shape, chosen, kBodyDrawingDeflection);
}

}  // namespace cad
