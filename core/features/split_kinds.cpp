// The SplitBody and SplitPiece builds: the split tool from its reference, the point texts that
// say where wanted pieces are, the choice of pieces, and the piece listing the split's form shows.
#include <algorithm>
#include <charconv>
#include <cmath>

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>

#include "core/base/json_reader.h"
#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/param_feature.h"
#include "core/document/references.h"
#include "core/features/body_operation_kinds.h"
#include "core/features/boolean_step.h"
#include "core/features/split_body.h"

namespace cad {
namespace {

/// Three numbers from `text` (separators already made spaces); none when one cannot be read.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// Three finite numbers from the start of the text; `rest` is set to what follows them.
std::optional<gp_Pnt> readPoint(std::string text, std::string* rest = nullptr)
{
    std::replace(text.begin(), text.end(), ',', ' ');
    std::replace(text.begin(), text.end(), ';', ' ');
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    double xyz[3] = {0.0, 0.0, 0.0};
    for (double& value : xyz) {
        while (at != end && isSpace(*at)) ++at;
        if (at != end && *at == '+') ++at;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
        at = next;
    }
    if (rest != nullptr) *rest = std::string(at, end);
    return gp_Pnt(xyz[0], xyz[1], xyz[2]);
}

/// The squared diagonal of the piece's box with its gap added twice to each extent; 0 when void.
double boxSize(const TopoDS_Shape& piece)
{
    Bnd_Box box;
    BRepBndLib::Add(piece, box, true);
    if (box.IsVoid()) return 0.0;
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    box.Get(x0, y0, z0, x1, y1, z1);
    const double gap = 2.0 * box.GetGap();
    const double dx = x1 - x0 + gap;
    const double dy = y1 - y0 + gap;
    const double dz = z1 - z0 + gap;
    return dx * dx + dy * dy + dz * dz;
}

std::size_t nearestPlace(const std::vector<gp_Pnt>& places, const gp_Pnt& point)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < places.size(); ++i) {
        if (places[i].Distance(point) < places[best].Distance(point)) best = i;
    }
    return best;
}

/// The split settings of a split feature's parameters: the tool, "extend" and "extend_by".
struct SplitSettings {
    TopoDS_Shape tool;
    bool extend = true;
    double extendBy = 0.0;
};

Result<SplitSettings> splitSettings(const Document& document, const Json& params)
{
    if (!params.is_object()) return Error{"Pick what splits the body: a plane or a face."};
    Result<TopoDS_Shape> tool = resolveSplitTool(document, params);
    if (!tool.ok()) return Error{tool.error()};
    SplitSettings settings;
    settings.tool = std::move(tool).value();
    settings.extendBy = params.value("extend_by", 0.0);
    settings.extend = params.value("extend", true);
    return settings;
}

}  // namespace

std::optional<gp_Pnt> pointFromText(std::string_view text)
{
    std::string rest;
    const std::optional<gp_Pnt> point = readPoint(std::string(text), &rest);
    if (!point || !std::all_of(rest.begin(), rest.end(), isSpace)) return std::nullopt;
    return point;
}

std::optional<gp_Pnt> jsonPoint(const Json& params, std::string_view key)
{
    if (!params.is_object()) return std::nullopt;
    const auto found = params.find(key);
    if (found == params.end() || !found->is_string()) return std::nullopt;
    return readPoint(found->get<std::string>());
}

std::vector<gp_Pnt> jsonPointList(const Json& params, std::string_view key)
{
    std::vector<gp_Pnt> points;
    if (!params.is_object()) return points;
    const auto found = params.find(key);
    if (found == params.end() || !found->is_string()) return points;
    const std::string& text = found->get_ref<const std::string&>();
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(';', start);
        if (std::optional<gp_Pnt> point = readPoint(text.substr(start, end - start)))
            points.push_back(*point);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return points;
}

Result<TopoDS_Shape> resolveSplitTool(const Document& document, const Json& params)
{
    const std::string toolText = params.value("tool", std::string());
    if (toolText.empty()) return Error{"Pick what splits the body: a plane or a face."};
    const Result<ResolvedReference> tool = resolveReference(document, toolText);
    if (!tool.ok()) return Error{tool.error()};
    if (!tool->shape.IsNull() && tool->shape.ShapeType() == TopAbs_FACE) return tool->shape;
    if (tool->plane.has_value()) {
        return geometry::guardKernel<TopoDS_Shape>("The split failed: ", [&]() -> Result<TopoDS_Shape> {
            BRepBuilderAPI_MakeFace square(gp_Pln(*tool->plane), -1.0, 1.0, -1.0, 1.0);
            if (!square.IsDone()) return Error{"There's nothing to split it with."};
            return TopoDS_Shape(square.Face());
        });
    }
    return Error{"'" + text::excerpt(toolText) + "' isn't a plane or a face."};
}

Result<geometry::NamedShape> choosePieces(const std::vector<geometry::NamedShape>& pieces,
                                          const std::vector<gp_Pnt>& places, std::size_t group,
                                          const std::optional<gp_Pnt>& point, geometry::NameMemory* memory)
{
    CAD_ASSERT(!pieces.empty());
    return geometry::guardKernel<geometry::NamedShape>(
        "The split failed: ", [&]() -> Result<geometry::NamedShape> {
            if (places.size() >= 2 && group < places.size()) {
                std::optional<geometry::NamedShape> result;
                for (const geometry::NamedShape& piece : pieces) {
                    if (nearestPlace(places, geometry::pieceCentre(piece.shape)) != group) continue;
                    if (!result.has_value()) {
                        result = piece;
                        continue;
                    }
                    Result<geometry::NamedShape> joined =
                        geometry::combineWithBody(*result, piece, geometry::CombineOperation::Join, memory);
                    if (!joined.ok()) return Error{joined.error()};
                    result = std::move(joined).value();
                }
                if (!result.has_value()) return Error{"No piece of the split is where this one should be."};
                return std::move(*result);
            }
            if (point.has_value()) return pieces[geometry::nearestPiece(pieces, *point)];
            std::size_t best = 0;
            double bestSize = -1.0;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const double size = boxSize(pieces[i].shape);
                if (size > bestSize) {
                    bestSize = size;
                    best = i;
                }
            }
            return pieces[best];
        });
}

Result<geometry::NamedShape> buildSplitBody(const Document& document, const Json& params,
                                            const geometry::NamedShape& before,
                                            const std::string& featureName,
                                            const geometry::NameMemorySource& memories)
{
    const Result<SplitSettings> settings = splitSettings(document, params);
    if (!settings.ok()) return Error{settings.error()};
    const Result<std::vector<geometry::NamedShape>> pieces =
        geometry::splitBody(before, settings->tool, settings->extend, featureName, settings->extendBy);
    if (!pieces.ok()) return Error{pieces.error()};
    return choosePieces(*pieces, jsonPointList(params, "pieces"), 0, jsonPoint(params, "keep"),
                        geometry::memoryOf(memories, "pieces"));
}

Result<geometry::NamedShape> buildSplitPiece(const Document& document, const Json& params,
                                             const geometry::NamedShape& /*before*/,
                                             const std::string& featureName,
                                             const geometry::NameMemorySource& memories)
{
    const std::string source = params.value("source", std::string());
    const ParamFeature* split = document.findAs<ParamFeature>(source);
    if (split == nullptr || split->kind() != "SplitBody") {
        return Error{"There's no split named '" + text::excerpt(source) + "'."};
    }
    const geometry::NamedShape* input = featureStateAt(document, split->name());
    if (input == nullptr) return Error{text::toValidUtf8(source) + " hasn't been worked out yet."};
    const Result<SplitSettings> settings = splitSettings(document, split->params());
    if (!settings.ok()) return Error{settings.error()};
    const Result<std::vector<geometry::NamedShape>> pieces =
        geometry::splitBody(*input, settings->tool, settings->extend, split->name(), settings->extendBy);
    if (!pieces.ok()) return Error{pieces.error()};
    const std::vector<gp_Pnt> places = jsonPointList(split->params(), "pieces");
    const std::optional<gp_Pnt> at = jsonPoint(params, "at");
    const std::size_t group = at.has_value() && !places.empty() ? nearestPlace(places, *at) : places.size();
    return choosePieces(*pieces, places, group, at, geometry::memoryOf(memories, "pieces"));
}

Result<std::vector<PieceInfo>> splitPieces(const Document& document, const Json& params,
                                           const geometry::NamedShape& body)
{
    Result<SplitSettings> settings(Error{"not read"});
    try {
        settings = splitSettings(document, params);
    } catch (const Json::exception& failure) {
        return Error{jsonFaultText(failure)};
    }
    if (!settings.ok()) return Error{settings.error()};
    const Result<std::vector<geometry::NamedShape>> pieces =
        geometry::splitBody(body, settings->tool, settings->extend, "Split", settings->extendBy);
    if (!pieces.ok()) return Error{pieces.error()};
    return geometry::guardKernel<std::vector<PieceInfo>>(
        "The split failed: ", [&]() -> Result<std::vector<PieceInfo>> {
            std::vector<PieceInfo> infos;
            for (const geometry::NamedShape& piece : *pieces) {
                GProp_GProps props;
                BRepGProp::VolumeProperties(piece.shape, props, false, false, false);
                infos.push_back({props.Mass(), props.CentreOfMass()});
            }
            std::stable_sort(infos.begin(), infos.end(),
                             [](const PieceInfo& a, const PieceInfo& b) { return a.volume > b.volume; });
            return infos;
        });
}

}  // namespace cad
