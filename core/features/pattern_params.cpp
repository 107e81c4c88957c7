// Reading pattern parameters into transforms: directions, axis and path resolved against the
// document, counts checked before any copy is made.
#include "core/features/pattern_params.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/base/units.h"
#include "core/document/assembly_objects.h"
#include "core/document/references.h"
#include "core/features/param_feature_kinds.h"

namespace cad {
namespace {

/// Counts at or beyond this are held here when multiplied, far above any allowed pattern.
constexpr double kCountCeiling = 1e9;

/// The number under `key`: its default when absent, a message when it holds another type.
Result<double> readNumber(const Json& params, std::string_view key, double fallback)
{
    if (!params.is_object()) return fallback;
    const auto found = params.find(key);
    if (found == params.end()) return fallback;
    if (!found->is_number()) return Error{"The pattern's '" + std::string(key) + "' must be a number."};
    return found->get<double>();
}

/// A count truncated toward zero and held within the range an int can take.
double truncatedCount(double value)
{
    return std::clamp(std::trunc(value), -kCountCeiling, kCountCeiling);
}

/// count and count2 of a grid (count2 1 without a second direction), both checked: at least two
/// copies in all, and at most kMaxPatternCopies.
Result<std::pair<int, int>> gridCounts(const Json& params, bool hasDirection2)
{
    Result<double> count = readNumber(params, "count", 2.0);
    if (!count) return Error{count.error()};
    Result<double> count2 = readNumber(params, "count2", 1.0);
    if (!count2) return Error{count2.error()};
    const double columns = truncatedCount(*count);
    const double rows = hasDirection2 ? truncatedCount(*count2) : 1.0;
    if (columns < 1.0 || rows < 1.0 || columns * rows < 2.0) {
        return Error{"A pattern needs at least two copies."};
    }
    if (columns * rows > static_cast<double>(kMaxPatternCopies)) return Error{kTooManyCopies};
    return std::pair<int, int>{static_cast<int>(columns), static_cast<int>(rows)};
}

/// The single count of a circular or path pattern, checked as gridCounts does.
Result<int> singleCount(const Json& params)
{
    Result<double> count = readNumber(params, "count", 2.0);
    if (!count) return Error{count.error()};
    const double copies = truncatedCount(*count);
    if (copies < 2.0) return Error{"A pattern needs at least two copies."};
    if (copies > static_cast<double>(kMaxPatternCopies)) return Error{kTooManyCopies};
    return static_cast<int>(copies);
}

Result<geometry::TransformList> rectangular(const Document& document, const Json& params)
{
    Result<gp_Ax1> direction = resolveAxis(document, jsonText(params, "direction"), "direction");
    if (!direction) return Error{direction.error()};
    std::optional<gp_Vec> direction2;
    if (const std::string text = jsonText(params, "direction2"); !text.empty()) {
        Result<gp_Ax1> second = resolveAxis(document, text, "second direction");
        if (!second) return Error{second.error()};
        direction2 = gp_Vec(second->Direction());
    }
    Result<std::pair<int, int>> counts = gridCounts(params, direction2.has_value());
    if (!counts) return Error{counts.error()};
    Result<double> spacing2 = readNumber(params, "spacing2", 10.0);
    if (!spacing2) return Error{spacing2.error()};
    Result<double> spacing = readNumber(params, "spacing", 10.0);
    if (!spacing) return Error{spacing.error()};
    return geometry::rectangularTransforms(gp_Vec(direction->Direction()), counts->first, *spacing,
                                           direction2, counts->second, *spacing2);
}

Result<geometry::TransformList> circular(const Document& document, const Json& params)
{
    Result<gp_Ax1> axis = resolveAxis(document, jsonText(params, "axis"), "axis");
    if (!axis) return Error{axis.error()};
    Result<int> count = singleCount(params);
    if (!count) return Error{count.error()};
    Result<double> angle = readNumber(params, "angle", 360.0);
    if (!angle) return Error{angle.error()};
    if (!units::withinAngleRange(*angle)) {
        return Error{"The pattern's 'angle' " + std::string(units::kAngleRangeText) + "."};
    }
    return geometry::circularTransforms(*axis, *count, *angle);
}

Result<geometry::TransformList> alongPath(const Document& document, const Json& params, const gp_Pnt& anchor)
{
    const std::vector<std::string> references = jsonReferenceList(params, "path");
    if (references.empty()) return Error{"Pick the path."};
    std::vector<TopoDS_Shape> shapes;
    for (const std::string& reference : references) {
        Result<ResolvedReference> resolved = resolveReference(document, reference);
        if (!resolved) return Error{resolved.error()};
        shapes.push_back(resolved->shape);
    }
    Result<int> count = singleCount(params);
    if (!count) return Error{count.error()};
    bool follow = true;
    if (params.contains("follow")) {
        if (!params["follow"].is_boolean()) return Error{"The pattern's 'follow' must be true or false."};
        follow = params["follow"].get<bool>();
    }
    Result<double> spacing = readNumber(params, "spacing", 0.0);
    if (!spacing) return Error{spacing.error()};
    return geometry::pathTransforms(shapes, *count, *spacing, follow, anchor);
}

/// The centre of the shape's bounding box; the origin for no shape or a void box.
gp_Pnt pivotOf(const Document& document, std::string_view reference)
{
    Result<ResolvedReference> resolved = resolveReference(document, reference);
    if (!resolved || resolved->shape.IsNull()) return gp::Origin();
    Bnd_Box box;
    geometry::withKernelGuard([&] { BRepBndLib::Add(resolved->shape, box, true); },
                              [&](const std::string&) { box.SetVoid(); });
    if (box.IsVoid()) return gp::Origin();
    double xmin = 0, ymin = 0, zmin = 0, xmax = 0, ymax = 0, zmax = 0;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    return gp_Pnt((xmin + xmax) / 2, (ymin + ymax) / 2, (zmin + zmax) / 2);
}

}  // namespace

Result<gp_Ax1> resolveAxis(const Document& document, std::string_view text, std::string_view word)
{
    if (text.empty()) return Error{"Pick the " + std::string(word) + "."};
    Result<ResolvedReference> resolved = resolveReference(document, text);
    if (!resolved) return Error{resolved.error()};
    if (resolved->axis) return *resolved->axis;
    return Error{"'" + text::excerpt(text) + "' isn't a straight line or axis."};
}

Result<geometry::TransformList> patternTransforms(const Document& document, std::string_view kind,
                                                  const Json& params, const gp_Pnt& anchor)
{
    if (kind == "rectangular") return rectangular(document, params);
    if (kind == "circular") return circular(document, params);
    if (kind == "path") return alongPath(document, params, anchor);
    return Error{"A pattern is rectangular, circular or along a path."};
}

std::int64_t patternCopyCount(std::string_view kind, const Json& params)
{
    const auto factor = [&params](std::string_view key, double fallback) {
        Result<double> value = readNumber(params, key, fallback);
        const double whole = value ? truncatedCount(*value) : fallback;
        return whole < 2.0 ? std::int64_t{1} : static_cast<std::int64_t>(whole);
    };
    std::int64_t copies = factor("count", 2.0);
    if (kind == "rectangular" && !jsonText(params, "direction2").empty()) copies *= factor("count2", 1.0);
    return copies;
}

Result<std::vector<gp_Trsf>> instancePatternTransforms(const Document& document, const InstanceObject& source,
                                                       const Json& params)
{
    const gp_Pnt pivot = pivotOf(document, source.name());
    const auto kind = params.find("pattern");
    const std::string word =
        kind != params.end() && kind->is_string() ? kind->get<std::string>() : std::string();
    Result<geometry::TransformList> transforms = patternTransforms(document, word, params, pivot);
    if (!transforms) return Error{transforms.error()};
    std::vector<gp_Trsf> placements;
    placements.reserve(transforms->size());
    for (gp_Trsf transform : *transforms) {
        transform.Multiply(source.placement);
        placements.push_back(transform);
    }
    return placements;
}

}  // namespace cad
