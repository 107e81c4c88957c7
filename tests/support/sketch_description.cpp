// Describing sketch records for document snapshots.
#include "tests/support/sketch_description.h"

#include <variant>

#include "core/sketch/overloaded.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

Json point(const gp_Pnt2d& p)
{
    return Json::array({rounded(p.X()), rounded(p.Y())});
}

Json points(const std::vector<gp_Pnt2d>& list)
{
    Json out = Json::array();
    for (const gp_Pnt2d& p : list) {
        out.push_back(point(p));
    }
    return out;
}

Json describeText(const sketch::Text& t)
{
    Json path = {{"count", t.pathPoints.size()}};
    if (!t.pathPoints.empty()) {
        path["first"] = point(t.pathPoints.front());
        path["last"] = point(t.pathPoints.back());
    }
    return {{"text", t.text},
            {"font", t.font},
            {"height", rounded(t.height)},
            {"position", point(t.position)},
            {"angle", rounded(t.angle)},
            {"align", static_cast<int>(t.align)},
            {"bold", t.bold},
            {"italic", t.italic},
            {"valign", static_cast<int>(t.valign)},
            {"sizeIs", t.sizeIs},
            {"lineSpacing", rounded(t.lineSpacing)},
            {"tracking", rounded(t.tracking)},
            {"kerning", t.kerning},
            {"widthScale", rounded(t.widthScale)},
            {"heightScale", rounded(t.heightScale)},
            {"baselineShift", rounded(t.baselineShift)},
            {"charRotation", rounded(t.charRotation)},
            {"vertical", t.vertical},
            {"allCaps", t.allCaps},
            {"path", t.path},
            {"pathOffset", rounded(t.pathOffset)},
            {"pathFlip", t.pathFlip},
            {"pathPoints", std::move(path)},
            {"sizeUnit", t.sizeUnit}};
}

Json describeGeometry(const sketch::Geometry& geometry)
{
    return std::visit(
        sketch::Overloaded{
            [](const sketch::Line& l) -> Json {
                return {{"start", point(l.start)}, {"end", point(l.end)}};
            },
            [](const sketch::Circle& c) -> Json {
                return {{"center", point(c.center)}, {"radius", rounded(c.radius)}};
            },
            [](const sketch::Rectangle& r) -> Json {
                return {{"x", rounded(r.x)},
                        {"y", rounded(r.y)},
                        {"width", rounded(r.width)},
                        {"height", rounded(r.height)}};
            },
            [](const sketch::Point& p) -> Json {
                return {{"position", point(p.position)}};
            },
            [](const sketch::Arc& a) -> Json {
                return {{"center", point(a.center)},
                        {"radius", rounded(a.radius)},
                        {"startAngle", rounded(a.startAngle)},
                        {"sweepAngle", rounded(a.sweepAngle)}};
            },
            [](const sketch::Polygon& p) -> Json {
                return {{"center", point(p.center)},
                        {"radius", rounded(p.radius)},
                        {"sides", p.sides},
                        {"rotation", rounded(p.rotation)}};
            },
            [](const sketch::Spline& s) -> Json {
                return {{"points", points(s.points)}, {"closed", s.closed}};
            },
            [](const sketch::Slot& s) -> Json {
                return {{"start", point(s.start)}, {"end", point(s.end)}, {"width", rounded(s.width)}};
            },
            [](const sketch::Text& t) -> Json { return describeText(t); },
        },
        geometry);
}

Json describeValue(const CommandValue& value)
{
    return std::visit(sketch::Overloaded{
                          [](bool b) -> Json { return b; },
                          [](std::int64_t i) -> Json { return i; },
                          [](double d) -> Json { return rounded(d); },
                          [](const std::string& s) -> Json { return s; },
                      },
                      value);
}

}  // namespace

Json describeEntity(const sketch::Entity& entity)
{
    return {{"name", entity.name},
            {"kind", sketch::entityKindName(entity.geometry)},
            {"geometry", describeGeometry(entity.geometry)},
            {"construction", entity.construction},
            {"source", entity.source},
            {"group", entity.group}};
}

Json describeConstraint(const sketch::Constraint& constraint)
{
    Json refs = Json::array();
    for (const sketch::Reference& reference : constraint.refs) {
        refs.push_back(sketch::referenceName(reference));
    }
    Json data = Json::array();
    for (const double value : constraint.data) {
        data.push_back(rounded(value));
    }
    return {{"id", constraint.id},
            {"kind", sketch::constraintKindName(constraint.kind)},
            {"refs", std::move(refs)},
            {"value", rounded(constraint.value)},
            {"data", std::move(data)},
            {"label", constraint.label ? point(*constraint.label) : Json(nullptr)},
            {"expression", constraint.expression ? expressionToJson(*constraint.expression) : Json(nullptr)}};
}

Json describePattern(const sketch::Pattern& pattern)
{
    Json arguments = Json::array();
    for (const auto& [key, value] : pattern.arguments) {
        arguments.push_back(Json::array({key, describeValue(value)}));
    }
    return {{"id", pattern.id},
            {"command", pattern.command},
            {"arguments", std::move(arguments)},
            {"copies", pattern.copies}};
}

}  // namespace cad::test
