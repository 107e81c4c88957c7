// Sketch entities as JSON: the nine kinds' keys, the text's settings written only when they differ
// from a new text's, and the reader's checks in a fixed order.
#include <cmath>
#include <string>

#include "core/project/json_values.h"
#include "core/project/sketch_json.h"
#include "core/sketch/overloaded.h"

namespace cad {
namespace {

using sketch::Entity;
using sketch::Overloaded;
using sketch::TextAlign;
using sketch::TextVAlign;

/// Builds one entity's object; every number passes the finiteness check under the entity's context,
/// which is only spelt out when a number fails it.
class EntityWriter {
public:
    EntityWriter(const Entity& entity, std::string_view context) : entity_(entity), context_(context) {}

    Json& out() { return out_; }

    void number(const char* key, double value) { out_[key] = checked(value, key); }

    void point(const char* key, const gp_Pnt2d& p) { out_[key] = pointJson(p, key); }

    Json pointJson(const gp_Pnt2d& p, const char* key) const
    {
        return Json::array({checked(p.X(), key), checked(p.Y(), key)});
    }

    void line(const sketch::Line& g)
    {
        point("start", g.start);
        point("end", g.end);
    }
    void circle(const sketch::Circle& g)
    {
        point("center", g.center);
        number("radius", g.radius);
    }
    void rectangle(const sketch::Rectangle& g)
    {
        point("corner", gp_Pnt2d(g.x, g.y));
        number("width", g.width);
        number("height", g.height);
    }
    void pointEntity(const sketch::Point& g) { point("position", g.position); }
    void arc(const sketch::Arc& g)
    {
        point("center", g.center);
        number("radius", g.radius);
        number("startAngle", g.startAngle);
        number("sweepAngle", g.sweepAngle);
    }
    void polygon(const sketch::Polygon& g)
    {
        point("center", g.center);
        number("radius", g.radius);
        out_["sides"] = g.sides;
        number("rotation", g.rotation);
    }
    void spline(const sketch::Spline& g)
    {
        Json points = Json::array();
        points.get_ref<Json::array_t&>().reserve(g.points.size());
        for (const gp_Pnt2d& p : g.points) {
            points.push_back(pointJson(p, "points"));
        }
        out_["points"] = std::move(points);
        if (g.closed) {
            out_["closed"] = true;
        }
    }
    void slot(const sketch::Slot& g)
    {
        point("start", g.start);
        point("end", g.end);
        number("width", g.width);
    }
    void text(const sketch::Text& g);

private:
    double checked(double value, const char* key) const
    {
        if (!std::isfinite(value)) {
            const std::string where = context_.empty() ? "entity " + entity_.name
                                                       : std::string(context_) + " entity " + entity_.name;
            throwNotFinite(where, key);
        }
        return cleanNumber(value);
    }

    const Entity& entity_;
    std::string_view context_;
    Json out_ = Json::object();
};

void EntityWriter::text(const sketch::Text& g)
{
    static const sketch::Text kDefaults;
    out_["text"] = g.text;
    out_["font"] = g.font;
    number("height", g.height);
    point("position", g.position);
    if (g.angle != 0.0) {
        number("angle", g.angle);
    }
    switch (g.align) {
        case TextAlign::Center:
            out_["align"] = "center";
            break;
        case TextAlign::Right:
            out_["align"] = "right";
            break;
        case TextAlign::Justify:
            out_["align"] = "justify";
            break;
        case TextAlign::Left:
            break;
    }
    if (g.bold) {
        out_["bold"] = true;
    }
    if (g.italic) {
        out_["italic"] = true;
    }
    switch (g.valign) {
        case TextVAlign::Bottom:
            out_["valign"] = "bottom";
            break;
        case TextVAlign::Middle:
            out_["valign"] = "middle";
            break;
        case TextVAlign::Top:
            out_["valign"] = "top";
            break;
        case TextVAlign::Baseline:
            break;
    }
    if (g.sizeIs) {
        out_["sizeIs"] = "font";
    }
    if (g.lineSpacing != kDefaults.lineSpacing) {
        number("lineSpacing", g.lineSpacing);
    }
    if (g.tracking != 0.0) {
        number("tracking", g.tracking);
    }
    if (!g.kerning) {
        out_["kerning"] = false;
    }
    if (g.widthScale != 1.0) {
        number("widthScale", g.widthScale);
    }
    if (g.heightScale != 1.0) {
        number("heightScale", g.heightScale);
    }
    if (g.baselineShift != 0.0) {
        number("baselineShift", g.baselineShift);
    }
    if (g.charRotation != 0.0) {
        number("charRotation", g.charRotation);
    }
    if (g.vertical) {
        out_["vertical"] = true;
    }
    if (g.allCaps) {
        out_["allCaps"] = true;
    }
    if (!g.path.empty()) {
        out_["path"] = g.path;
    }
    if (g.pathOffset != 0.0) {
        number("pathOffset", g.pathOffset);
    }
    if (g.pathFlip) {
        out_["pathFlip"] = true;
    }
    if (!g.sizeUnit.empty()) {
        out_["sizeUnit"] = g.sizeUnit;
    }
}

const char* typeName(const sketch::Geometry& geometry)
{
    return std::visit(Overloaded{
                          [](const sketch::Line&) { return "line"; },
                          [](const sketch::Circle&) { return "circle"; },
                          [](const sketch::Rectangle&) { return "rectangle"; },
                          [](const sketch::Point&) { return "point"; },
                          [](const sketch::Arc&) { return "arc"; },
                          [](const sketch::Polygon&) { return "polygon"; },
                          [](const sketch::Spline&) { return "spline"; },
                          [](const sketch::Slot&) { return "slot"; },
                          [](const sketch::Text&) { return "text"; },
                      },
                      geometry);
}

[[noreturn]] void failEntity(std::string_view context, std::string_view what)
{
    std::string message;
    message.append(context).append(": ").append(what);
    throwReadError(std::move(message));
}

sketch::Polygon readPolygon(const Json& json, std::string_view context)
{
    sketch::Polygon g;
    const double sides = readNumber(json, "sides", context);
    if (std::floor(sides) != sides || sides < 3 || sides > 1000) {
        failEntity(context, "\"sides\" must be a whole number from 3 to 1000");
    }
    g.sides = static_cast<std::int32_t>(sides);
    g.center = readPoint2(json, "center", context);
    g.radius = readNumber(json, "radius", context);
    g.rotation = readNumber(json, "rotation", context);
    return g;
}

sketch::Spline readSpline(const Json& json, std::string_view context)
{
    sketch::Spline g;
    const Json& points = requireKey(json, "points", context);
    if (!points.is_array()) {
        failEntity(context, "\"points\" must be a list of [x, y]");
    }
    g.points.reserve(points.size());
    for (const Json& p : points) {
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
            failEntity(context, "\"points\" must be a list of [x, y]");
        }
        g.points.emplace_back(p[0].get<double>(), p[1].get<double>());
    }
    g.closed = readFlagOr(json, "closed", false, context);
    return g;
}

TextAlign alignOf(const std::string& text)
{
    if (text == "center") return TextAlign::Center;
    if (text == "right") return TextAlign::Right;
    if (text == "justify") return TextAlign::Justify;
    return TextAlign::Left;
}

TextVAlign valignOf(const std::string& text)
{
    if (text == "bottom") return TextVAlign::Bottom;
    if (text == "middle") return TextVAlign::Middle;
    if (text == "top") return TextVAlign::Top;
    return TextVAlign::Baseline;
}

sketch::Text readText(const Json& json, std::string_view context)
{
    sketch::Text g;
    g.text = readString(json, "text", context);
    g.font = readStringOr(json, "font", std::string("Arial"), context);
    g.height = readNumber(json, "height", context);
    g.position = readPoint2(json, "position", context);
    g.angle = readNumberOr(json, "angle", 0.0, context);
    g.align = alignOf(readStringOr(json, "align", std::string("left"), context));
    g.bold = readFlagOr(json, "bold", false, context);
    g.italic = readFlagOr(json, "italic", false, context);
    g.valign = valignOf(readStringOr(json, "valign", std::string("baseline"), context));
    g.sizeIs = readStringOr(json, "sizeIs", std::string(), context) == "font";
    g.lineSpacing = readNumberOr(json, "lineSpacing", 1.2, context);
    g.tracking = readNumberOr(json, "tracking", 0.0, context);
    g.kerning = readFlagOr(json, "kerning", true, context);
    g.widthScale = readNumberOr(json, "widthScale", 1.0, context);
    g.heightScale = readNumberOr(json, "heightScale", 1.0, context);
    g.baselineShift = readNumberOr(json, "baselineShift", 0.0, context);
    g.charRotation = readNumberOr(json, "charRotation", 0.0, context);
    g.vertical = readFlagOr(json, "vertical", false, context);
    g.allCaps = readFlagOr(json, "allCaps", false, context);
    g.path = readStringOr(json, "path", std::string(), context);
    g.pathOffset = readNumberOr(json, "pathOffset", 0.0, context);
    g.pathFlip = readFlagOr(json, "pathFlip", false, context);
    g.sizeUnit = readStringOr(json, "sizeUnit", std::string(), context);
    return g;
}

sketch::Geometry readGeometry(const Json& json, const std::string& type, std::string_view context)
{
    if (type == "line") {
        return sketch::Line{readPoint2(json, "start", context), readPoint2(json, "end", context)};
    }
    if (type == "circle") {
        const gp_Pnt2d center = readPoint2(json, "center", context);
        return sketch::Circle{center, readNumber(json, "radius", context)};
    }
    if (type == "rectangle") {
        const gp_Pnt2d corner = readPoint2(json, "corner", context);
        const double width = readNumber(json, "width", context);
        return sketch::Rectangle{corner.X(), corner.Y(), width, readNumber(json, "height", context)};
    }
    if (type == "point") {
        return sketch::Point{readPoint2(json, "position", context)};
    }
    if (type == "arc") {
        sketch::Arc g;
        g.center = readPoint2(json, "center", context);
        g.radius = readNumber(json, "radius", context);
        g.startAngle = readNumber(json, "startAngle", context);
        g.sweepAngle = readNumber(json, "sweepAngle", context);
        return g;
    }
    if (type == "polygon") {
        return readPolygon(json, context);
    }
    if (type == "spline") {
        return readSpline(json, context);
    }
    if (type == "slot") {
        sketch::Slot g;
        g.start = readPoint2(json, "start", context);
        g.end = readPoint2(json, "end", context);
        g.width = readNumber(json, "width", context);
        return g;
    }
    if (type == "text") {
        return readText(json, context);
    }
    failEntity(context, "unknown entity type \"" + type + "\"");
}

}  // namespace

Json entityToJson(const Entity& entity, std::string_view context)
{
    EntityWriter writer(entity, context);
    Json& out = writer.out();
    out["id"] = entity.name;
    out["type"] = typeName(entity.geometry);
    std::visit(Overloaded{
                   [&](const sketch::Line& g) { writer.line(g); },
                   [&](const sketch::Circle& g) { writer.circle(g); },
                   [&](const sketch::Rectangle& g) { writer.rectangle(g); },
                   [&](const sketch::Point& g) { writer.pointEntity(g); },
                   [&](const sketch::Arc& g) { writer.arc(g); },
                   [&](const sketch::Polygon& g) { writer.polygon(g); },
                   [&](const sketch::Spline& g) { writer.spline(g); },
                   [&](const sketch::Slot& g) { writer.slot(g); },
                   [&](const sketch::Text& g) { writer.text(g); },
               },
               entity.geometry);
    if (entity.construction) {
        out["construction"] = true;
    }
    if (!entity.group.empty()) {
        out["group"] = entity.group;
    }
    if (!entity.source.empty()) {
        out["source"] = entity.source;
    }
    return std::move(out);
}

Entity entityFromJson(const Json& json, std::string_view context)
{
    const Json& id = requireKey(json, "id", context);
    if (!id.is_string()) {
        failEntity(context, "\"id\" must be a string");
    }
    Entity entity;
    entity.name = id.get<std::string>();
    const std::string entityContext = std::string(context) + " entity " + entity.name;
    const std::string type = readString(json, "type", entityContext);
    entity.geometry = readGeometry(json, type, entityContext);
    if (Result<void> check = sketch::checkEntity(entity.geometry); !check.ok()) {
        failEntity(entityContext, check.error());
    }
    entity.construction = readFlagOr(json, "construction", false, entityContext);
    entity.source = readStringOr(json, "source", std::string(), entityContext);
    entity.group = readStringOr(json, "group", std::string(), entityContext);
    return entity;
}

}  // namespace cad
