// The reference geometry of a fitted primitive.
#include "core/scan/fit_object.h"

#include <cmath>

#include <gp_Dir.hxx>
#include <gp_Vec.hxx>

namespace cad::scan {

namespace {

/// The fit's axis as a direction; nothing for a zero or non-finite vector.
std::optional<gp_Dir> axisDirection(const Fit& fit)
{
    const double length = std::hypot(fit.axis[0], fit.axis[1], fit.axis[2]);
    if (!(length > 1e-12) || !std::isfinite(length)) {
        return std::nullopt;
    }
    return gp_Dir(fit.axis[0] / length, fit.axis[1] / length, fit.axis[2] / length);
}

gp_Pnt originPoint(const Fit& fit)
{
    return gp_Pnt(fit.origin[0], fit.origin[1], fit.origin[2]);
}

}  // namespace

gp_Ax2 fitFrame(const Fit& fit)
{
    const gp_Dir normal = axisDirection(fit).value_or(gp_Dir(0.0, 0.0, 1.0));
    const gp_Vec seed = std::abs(normal.X()) > 0.9 ? gp_Vec(0.0, 1.0, 0.0) : gp_Vec(1.0, 0.0, 0.0);
    const gp_Vec x = seed - gp_Vec(normal) * seed.Dot(gp_Vec(normal));
    return gp_Ax2(originPoint(fit), normal, gp_Dir(x));
}

}  // namespace cad::scan

namespace cad {

std::vector<std::string> FitObject::dependencies() const
{
    const Json& definition = params();
    if (definition.is_object()) {
        const auto scan = definition.find("scan");
        if (scan != definition.end() && scan->is_string()) {
            return {scan->get<std::string>()};
        }
    }
    return {std::string()};
}

std::optional<gp_Ax2> FitObject::frame() const
{
    if (!error.empty() || fit.kind != static_cast<std::int32_t>(scan::FitKind::Plane)) {
        return std::nullopt;
    }
    return scan::fitFrame(fit);
}

std::optional<gp_Pnt> FitObject::origin() const
{
    if (!error.empty()) {
        return std::nullopt;
    }
    return scan::originPoint(fit);
}

std::optional<gp_Ax1> FitObject::axis() const
{
    const bool axial = fit.kind == static_cast<std::int32_t>(scan::FitKind::Cylinder) ||
                       fit.kind == static_cast<std::int32_t>(scan::FitKind::Cone);
    const std::optional<gp_Dir> direction = scan::axisDirection(fit);
    if (!error.empty() || !axial || !direction) {
        return std::nullopt;
    }
    return gp_Ax1(scan::originPoint(fit), *direction);
}

}  // namespace cad
