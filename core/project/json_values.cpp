// The typed key readers of project and footprint JSON and the writer helpers for numbers.
#include "core/project/json_values.h"

#include <cmath>

#include <gp_Dir.hxx>

#include "core/base/json_members.h"
#include "core/base/kernel_error.h"

namespace cad {
namespace {

/// "<context>: \"<key>\" <what>".
std::string keyMessage(std::string_view context, std::string_view key, std::string_view what)
{
    std::string message;
    message.reserve(context.size() + key.size() + what.size() + 6);
    message.append(context).append(": \"").append(key).append("\" ").append(what);
    return message;
}

void checkFinite(double value, std::string_view context, std::string_view key)
{
    if (!std::isfinite(value)) {
        throwNotFinite(context, key);
    }
}

}  // namespace

void throwReadError(std::string message)
{
    throw JsonReadError(message);
}

void throwWriteError(std::string message)
{
    throw JsonWriteError(message);
}

const Json& requireKey(const Json& object, std::string_view key, std::string_view context)
{
    MemberReader reader(context);
    const Json* value = reader.required(object, key);
    if (value == nullptr) throwReadError(reader.faultText());
    return *value;
}

double readNumber(const Json& object, std::string_view key, std::string_view context)
{
    MemberReader reader(context);
    const Json* value = reader.required(object, key, JsonKind::Number);
    if (value == nullptr) throwReadError(reader.faultText());
    return value->get<double>();
}

namespace {

/// The member `key` of `object` when it is of `kind`, or null when it has none; refuses an
/// `object` that is no object and a member of another kind.
const Json* optionalMember(const Json& object, std::string_view key, JsonKind kind, std::string_view context)
{
    if (!object.is_object()) throwReadError(std::string(context) + " must be a JSON object");
    MemberReader reader(context);
    const Json* value = reader.member(object, key, kind);
    if (!reader.ok()) throwReadError(reader.faultText());
    return value;
}

}  // namespace

double readNumberOr(const Json& object, std::string_view key, double fallback, std::string_view context)
{
    const Json* value = optionalMember(object, key, JsonKind::Number, context);
    return value != nullptr ? value->get<double>() : fallback;
}

bool readFlagOr(const Json& object, std::string_view key, bool fallback, std::string_view context)
{
    const Json* value = optionalMember(object, key, JsonKind::Boolean, context);
    return value != nullptr ? value->get<bool>() : fallback;
}

std::string readStringOr(const Json& object, std::string_view key, const std::string& fallback,
                         std::string_view context)
{
    const Json* value = optionalMember(object, key, JsonKind::String, context);
    return value != nullptr ? value->get<std::string>() : fallback;
}

std::vector<double> readNumbers(const Json& object, std::string_view key, std::size_t count,
                                std::string_view context)
{
    const Json& value = requireKey(object, key, context);
    std::vector<double> numbers;
    if (value.is_array() && value.size() == count) {
        numbers.reserve(count);
        for (const Json& element : value) {
            if (!element.is_number()) {
                break;
            }
            numbers.push_back(element.get<double>());
        }
    }
    if (numbers.size() != count || !value.is_array()) {
        throwReadError(keyMessage(context, key, "must be " + std::to_string(count) + " numbers"));
    }
    return numbers;
}

gp_Pnt2d readPoint2(const Json& object, std::string_view key, std::string_view context)
{
    const std::vector<double> xy = readNumbers(object, key, 2, context);
    return {xy[0], xy[1]};
}

gp_Pnt readPoint3(const Json& object, std::string_view key, std::string_view context)
{
    const std::vector<double> xyz = readNumbers(object, key, 3, context);
    return {xyz[0], xyz[1], xyz[2]};
}

gp_Ax3 readPlaneFrame(const Json& object, std::string_view key, std::string_view context)
{
    const Json& plane = requireKey(object, key, context);
    const gp_Pnt xDirection = readPoint3(plane, "xDirection", context);
    const gp_Pnt normal = readPoint3(plane, "normal", context);
    const gp_Pnt origin = readPoint3(plane, "origin", context);
    const std::optional<gp_Ax3> frame = geometry::withKernelGuard(
        [&]() -> std::optional<gp_Ax3> {
            return gp_Ax3(origin, gp_Dir(normal.XYZ()), gp_Dir(xDirection.XYZ()));
        },
        [](const std::string&) -> std::optional<gp_Ax3> { return std::nullopt; });
    if (!frame) throwReadError(std::string(context) + ": invalid plane");
    return *frame;
}

std::string readString(const Json& object, std::string_view key, std::string_view context)
{
    MemberReader reader(context);
    const Json* value = reader.required(object, key, JsonKind::String);
    if (value == nullptr) throwReadError(reader.faultText());
    return value->get<std::string>();
}

std::vector<std::string> readNames(const Json& object, std::string_view key, std::string_view context)
{
    const Json& value = requireKey(object, key, context);
    if (!value.is_array()) {
        throwReadError(keyMessage(context, key, "must be a list of names"));
    }
    std::vector<std::string> names;
    names.reserve(value.size());
    for (const Json& element : value) {
        if (!element.is_string()) {
            std::string message;
            message.append(context).append(": names must be strings");
            throwReadError(std::move(message));
        }
        names.push_back(element.get<std::string>());
    }
    return names;
}

std::optional<Expression> readExpression(const Json& object, std::string_view key)
{
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto expressions = object.find("expressions");
    if (expressions == object.end() || !expressions->is_object()) {
        return std::nullopt;
    }
    const auto entry = expressions->find(key);
    if (entry == expressions->end()) {
        return std::nullopt;
    }
    return expressionFromJson(*entry);
}

double cleanNumber(double value)
{
    return value == 0.0 ? 0.0 : value;
}

Json writePoint2(const gp_Pnt2d& point)
{
    return Json::array({cleanNumber(point.X()), cleanNumber(point.Y())});
}

Json writePoint3(const gp_Pnt& point)
{
    return Json::array({cleanNumber(point.X()), cleanNumber(point.Y()), cleanNumber(point.Z())});
}

void throwNotFinite(std::string_view context, std::string_view key)
{
    throwWriteError(keyMessage(context, key, "must be a finite number"));
}

double writableNumber(double value, std::string_view context, std::string_view key)
{
    checkFinite(value, context, key);
    return cleanNumber(value);
}

Json writablePoint2(const gp_Pnt2d& point, std::string_view context, std::string_view key)
{
    checkFinite(point.X(), context, key);
    checkFinite(point.Y(), context, key);
    return writePoint2(point);
}

Json writablePoint3(const gp_Pnt& point, std::string_view context, std::string_view key)
{
    checkFinite(point.X(), context, key);
    checkFinite(point.Y(), context, key);
    checkFinite(point.Z(), context, key);
    return writePoint3(point);
}

Json writablePlaneFrame(const gp_Ax3& frame, std::string_view context)
{
    Json plane = Json::object();
    plane["origin"] = writablePoint3(frame.Location(), context, "origin");
    plane["normal"] = writablePoint3(gp_Pnt(frame.Direction().XYZ()), context, "normal");
    plane["xDirection"] = writablePoint3(gp_Pnt(frame.XDirection().XYZ()), context, "xDirection");
    return plane;
}

}  // namespace cad
