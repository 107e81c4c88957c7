// Writing and reading the JSON form of a fitted primitive; what a hand-edited file gets wrong
// reads as absent.
#include "core/scan/fit_json.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>

#include "core/base/json_members.h"

namespace cad::scan {
namespace {

template <std::size_t N>
Json numberArray(const std::array<double, N>& values)
{
    Json out = Json::array();
    for (const double value : values) out.push_back(value);
    return out;
}

/// The numbers of an array of exactly N numbers; nothing for anything else.
template <std::size_t N>
std::optional<std::array<double, N>> readArray(const Json& definition, std::string_view key)
{
    const Json* value = findMember(definition, key);
    if (value == nullptr || !value->is_array() || value->size() != N) return std::nullopt;
    std::array<double, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        if (!(*value)[i].is_number()) return std::nullopt;
        out[i] = (*value)[i].get<double>();
    }
    return out;
}

}  // namespace

Json fitToJson(const std::string& scanName, const Fit& fit, std::uint64_t triangleCount)
{
    const auto kind = static_cast<FitKind>(fit.kind);
    Json out = Json::object();
    out["scan"] = scanName;
    out["kind"] = std::string(fitKindName(kind));
    out["origin"] = numberArray(fit.origin);
    out["axis"] = numberArray(fit.axis);
    if (kind == FitKind::Cylinder || kind == FitKind::Sphere) out["radius"] = fit.radius;
    if (kind == FitKind::Cone) out["angle"] = fit.angle;
    out["extent"] = numberArray(fit.extent);
    if (kind == FitKind::Plane && fit.half[0] > 0.0) {
        out["frame"] = numberArray(fit.frame);
        out["half"] = numberArray(fit.half);
    }
    out["rms"] = fit.rms;
    out["triangles"] = triangleCount;
    return out;
}

Fit fitFromJson(const Json& definition)
{
    Fit fit;
    const Json* kind = findMember(definition, "kind");
    if (kind != nullptr && kind->is_string()) {
        fit.kind = static_cast<std::int32_t>(
            parseFitKind(kind->get_ref<const std::string&>()).value_or(FitKind::Plane));
    }
    fit.origin = readArray<3>(definition, "origin").value_or(std::array<double, 3>{0.0, 0.0, 0.0});
    std::array<double, 3> axis =
        readArray<3>(definition, "axis").value_or(std::array<double, 3>{0.0, 0.0, 1.0});
    const double length = std::hypot(axis[0], axis[1], axis[2]);
    if (length > 0.0 && std::isfinite(length)) {
        for (double& c : axis) c /= length;
    }
    fit.axis = axis;
    fit.radius = memberNumber(definition, "radius", 0.0);
    fit.angle = memberNumber(definition, "angle", 0.0);
    fit.extent = readArray<2>(definition, "extent").value_or(std::array<double, 2>{0.0, 0.0});
    fit.frame = readArray<3>(definition, "frame").value_or(std::array<double, 3>{0.0, 0.0, 0.0});
    fit.half = readArray<2>(definition, "half").value_or(std::array<double, 2>{0.0, 0.0});
    fit.rms = memberNumber(definition, "rms", 0.0);
    return fit;
}

}  // namespace cad::scan
