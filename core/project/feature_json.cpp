// Writing and reading the keys of features with their own parameter records. The helpers at the
// top serve every kind: numbers checked and cleaned, expressions placed under "expressions".
#include "core/project/feature_json.h"

#include <cmath>
#include <string_view>

#include "core/features/extrude_words.h"
#include "core/project/json_values.h"

namespace cad {
namespace {

/// Writes `key`: the number, or a JsonWriteError under `context` when it is not finite.
void writeNumber(Json& object, const char* key, double value, std::string_view context)
{
    object[key] = writableNumber(value, context, key);
}

/// Adds the expression, if any, under "expressions"/<key>; "expressions" takes its place among the
/// keys where its first entry is written.
void writeExpression(Json& object, const char* key, const std::optional<Expression>& expression)
{
    if (expression) {
        object["expressions"][key] = expressionToJson(*expression);
    }
}

/// Adds "expressions" with the keyed expressions, when there are any.
void writeKeyedExpressions(Json& object, const KeyedExpressions& expressions)
{
    if (!expressions.empty()) {
        object["expressions"] = keyedToJson(expressions);
    }
}

[[noreturn]] void failWord(std::string_view context, std::string_view what, const std::string& word)
{
    std::string message;
    message.append(context).append(": unknown ").append(what).append(" \"").append(word).append("\"");
    throwReadError(std::move(message));
}

}  // namespace

void writeExtrudeJson(const ParamFeature& feature, Json& object)
{
    const std::string context = "extrude " + feature.name();
    const ExtrudeParams p = extrudeParamsOf(feature.params());
    object["sketch"] = p.sketch;
    writeNumber(object, "distance", p.distance, context);
    object["operation"] = operationName(p.operation);
    // NaN is not above 0, so a thickness that is not a number is caught here as well.
    if (p.thickness > 0.0 || std::isnan(p.thickness)) {
        writeNumber(object, "thickness", p.thickness, context);
        object["thin_side"] = p.thinSide;
    }
    writeExpression(object, "distance", p.distanceExpression);
    writeExpression(object, "thickness", p.thicknessExpression);
    if (p.extent != "one_side") {
        object["extent"] = p.extent;
    }
    if (p.extent == "two_sides") {
        writeNumber(object, "distance2", p.distance2, context);
        writeExpression(object, "distance2", p.distance2Expression);
    }
}

std::unique_ptr<ParamFeature> extrudeFromJson(const Json& object, const std::string& name)
{
    const std::string context = "extrude " + name;
    ExtrudeParams p;
    p.sketch = readString(object, "sketch", context);
    p.distance = readNumber(object, "distance", context);
    p.thickness = readNumberOr(object, "thickness", 0.0, context);
    p.thinSide = readStringOr(object, "thin_side", std::string(kThinSides[0]), context);
    p.distanceExpression = readExpression(object, "distance");
    p.thicknessExpression = readExpression(object, "thickness");
    p.extent = readStringOr(object, "extent", std::string(kExtents[0]), context);
    if (!isOneOf(p.extent, kExtents)) {
        failWord(context, "extent", p.extent);
    }
    p.distance2 = readNumberOr(object, "distance2", 0.0, context);
    p.distance2Expression = readExpression(object, "distance2");
    const std::string operation = readString(object, "operation", context);
    const std::optional<FeatureOperation> parsed = parseOperation(operation);
    if (!parsed) {
        failWord(context, "operation", operation);
    }
    p.operation = *parsed;
    return makeExtrudeFeature(name, p);
}

namespace {

/// The record of a fillet or chamfer from the object's keys, the size read under `sizeKey`.
EdgeFeatureParams edgeFeatureFromJson(const Json& object, const char* sizeKey, const std::string& context)
{
    EdgeFeatureParams p;
    p.edges = readNames(object, "edges", context);
    p.size = readNumber(object, sizeKey, context);
    p.sizeExpression = readExpression(object, sizeKey);
    p.tangentChain = readFlagOr(object, "tangent_chain", true, context);
    return p;
}

}  // namespace

void writeEdgeFeatureJson(const ParamFeature& feature, Json& object)
{
    const bool chamfer = feature.kind() == "Chamfer";
    const char* sizeKey = chamfer ? "distance" : "radius";
    const std::string context = (chamfer ? "chamfer " : "fillet ") + feature.name();
    const EdgeFeatureParams p = edgeFeatureParamsOf(feature.params(), feature.kind());
    object["edges"] = p.edges;
    writeNumber(object, sizeKey, p.size, context);
    writeExpression(object, sizeKey, p.sizeExpression);
    if (!p.tangentChain) {
        object["tangent_chain"] = false;
    }
}

std::unique_ptr<ParamFeature> filletFromJson(const Json& object, const std::string& name)
{
    return std::make_unique<ParamFeature>(
        name, "Fillet",
        edgeFeatureParamsJson(edgeFeatureFromJson(object, "radius", "fillet " + name), "Fillet"));
}

std::unique_ptr<ParamFeature> chamferFromJson(const Json& object, const std::string& name)
{
    return std::make_unique<ParamFeature>(
        name, "Chamfer",
        edgeFeatureParamsJson(edgeFeatureFromJson(object, "distance", "chamfer " + name), "Chamfer"));
}

void writeShellJson(const ParamFeature& feature, Json& object)
{
    const std::string context = "shell " + feature.name();
    const ShellParams p = shellParamsOf(feature.params());
    object["faces"] = p.faces;
    writeNumber(object, "thickness", p.thickness, context);
    writeExpression(object, "thickness", p.thicknessExpression);
    if (p.outward) {
        object["outward"] = true;
    }
}

std::unique_ptr<ParamFeature> shellFromJson(const Json& object, const std::string& name)
{
    const std::string context = "shell " + name;
    ShellParams p;
    p.faces = readNames(object, "faces", context);
    p.thickness = readNumber(object, "thickness", context);
    p.outward = readFlagOr(object, "outward", false, context);
    p.thicknessExpression = readExpression(object, "thickness");
    return std::make_unique<ParamFeature>(name, "Shell", shellParamsJson(p));
}

bool writeOwnKeysJson(const ParamFeature& feature, Json& object)
{
    if (feature.kind() == "Shell") {
        writeShellJson(feature, object);
        return true;
    }
    if (feature.kind() == "Fillet" || feature.kind() == "Chamfer") {
        writeEdgeFeatureJson(feature, object);
        return true;
    }
    if (feature.kind() == "Extrude") {
        writeExtrudeJson(feature, object);
        return true;
    }
    if (feature.kind() == kHoleKind) {
        writeHoleJson(feature, object);
        return true;
    }
    if (feature.kind() == kThreadKind) {
        writeThreadJson(feature, object);
        return true;
    }
    return false;
}

namespace {

/// Writes `key` only for a positive number; one that is not a number is refused rather than
/// silently dropped.
void writePositive(Json& object, const char* key, double value, std::string_view context)
{
    if (value > 0.0 || std::isnan(value)) {
        writeNumber(object, key, value, context);
    }
}

}  // namespace

void writeHoleJson(const ParamFeature& feature, Json& object)
{
    const std::string context = "hole " + feature.name();
    const HoleSpec s = holeSpecOf(feature.params());
    object["sketch"] = s.sketch;
    if (!s.points.empty()) {
        object["points"] = s.points;
    }
    if (s.flip) {
        object["flip"] = true;
    }
    object["kind"] = s.kind;
    if (!s.size.empty()) {
        object["size"] = s.size;
        object["fit"] = s.fit;
    } else {
        writeNumber(object, "diameter", s.diameter, context);
    }
    if (s.through) {
        object["through"] = true;
    } else {
        writeNumber(object, "depth", s.depth, context);
    }
    writeNumber(object, "tipAngle", s.tipAngle, context);
    writePositive(object, "counterboreDiameter", s.counterboreDiameter, context);
    writePositive(object, "counterboreDepth", s.counterboreDepth, context);
    writePositive(object, "countersinkDiameter", s.countersinkDiameter, context);
    writePositive(object, "countersinkAngle", s.countersinkAngle, context);
    writePositive(object, "threadLength", s.threadLength, context);
    if (s.modeled) {
        object["modeled"] = true;
    }
    writeKeyedExpressions(object, s.expressions);
}

std::unique_ptr<ParamFeature> holeFromJson(const Json& object, const std::string& name)
{
    const std::string context = "hole " + name;
    HoleSpec s;
    s.sketch = readString(object, "sketch", context);
    if (object.contains("points")) {
        s.points = readNames(object, "points", context);
    }
    s.flip = readFlagOr(object, "flip", s.flip, context);
    s.kind = readString(object, "kind", context);
    s.size = readStringOr(object, "size", s.size, context);
    s.fit = readStringOr(object, "fit", s.fit, context);
    s.diameter = readNumberOr(object, "diameter", s.diameter, context);
    s.through = readFlagOr(object, "through", s.through, context);
    s.depth = readNumberOr(object, "depth", s.depth, context);
    s.tipAngle = readNumberOr(object, "tipAngle", s.tipAngle, context);
    s.counterboreDiameter = readNumberOr(object, "counterboreDiameter", s.counterboreDiameter, context);
    s.counterboreDepth = readNumberOr(object, "counterboreDepth", s.counterboreDepth, context);
    s.countersinkDiameter = readNumberOr(object, "countersinkDiameter", s.countersinkDiameter, context);
    s.countersinkAngle = readNumberOr(object, "countersinkAngle", s.countersinkAngle, context);
    s.threadLength = readNumberOr(object, "threadLength", s.threadLength, context);
    s.modeled = readFlagOr(object, "modeled", s.modeled, context);
    std::vector<std::string_view> keys;
    for (const HoleLength& length : holeLengths()) keys.push_back(length.key);
    s.expressions = keyedFromJson(object, keys);
    if (const Result<ResolvedHole> resolved = resolveHoleSpec(s); !resolved.ok()) {
        throwReadError(context + ": " + resolved.error());
    }
    return makeHoleFeature(name, s);
}

void writeThreadJson(const ParamFeature& feature, Json& object)
{
    const std::string context = "thread " + feature.name();
    const ThreadSpec s = threadSpecOf(feature.params());
    object["face"] = s.face;
    if (!s.size.empty()) {
        object["size"] = s.size;
    }
    writePositive(object, "length", s.length, context);
    if (s.modeled) {
        object["modeled"] = true;
    }
    writeKeyedExpressions(object, s.expressions);
}

std::unique_ptr<ParamFeature> threadFromJson(const Json& object, const std::string& name)
{
    const std::string context = "thread " + name;
    ThreadSpec s;
    s.face = readString(object, "face", context);
    s.size = readStringOr(object, "size", s.size, context);
    s.length = readNumberOr(object, "length", s.length, context);
    s.modeled = readFlagOr(object, "modeled", s.modeled, context);
    constexpr std::string_view kThreadKeys[] = {"length"};
    s.expressions = keyedFromJson(object, kThreadKeys);
    return makeThreadFeature(name, s);
}

}  // namespace cad
