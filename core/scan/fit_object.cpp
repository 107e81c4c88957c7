// The reference geometry of a fitted primitive.
#include "core/scan/fit_object.h"

#include <cmath>

#include <gp_Dir.hxx>
#include <gp_Vec.hxx>

#include "core/document/document.h"
#include "core/scan/fit_json.h"
#include "core/scan/scan_object.h"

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

bool FitObject::update(const Document& document)
{
    const Json& definition = params();
    const auto scanEntry = definition.is_object() ? definition.find("scan") : definition.end();
    const std::string scanName = scanEntry != definition.end() && scanEntry->is_string()
                                     ? scanEntry->get<std::string>()
                                     : std::string();
    const auto* scanObject = document.findAs<ScanObject>(scanName);
    if (scanObject == nullptr) {
        const bool changed = error.empty();
        error = "Its scan is gone.";
        return changed;
    }
    scan::Fit placed = scan::fitFromJson(definition);
    const scan::RigidTransform& placement = scanObject->transform;
    placed.origin = placement.apply(placed.origin);
    placed.axis = placement.rotate(placed.axis);
    placed.frame = placement.rotate(placed.frame);
    const auto moved = [](const scan::Vec3& a, const scan::Vec3& b) {
        return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) > 1e-12;
    };
    // Written so that NaN in either value counts as a change.
    const auto differs = [](double a, double b) { return !(a == b); };
    const bool changed = !error.empty() || moved(placed.origin, fit.origin) || moved(placed.axis, fit.axis) ||
                         differs(placed.radius, fit.radius) || differs(placed.angle, fit.angle) ||
                         placed.kind != fit.kind;
    fit = placed;
    error.clear();
    return changed;
}

std::string FitObject::summary() const
{
    const scan::Fit definitionFit = scan::fitFromJson(params());
    std::string kind;
    switch (static_cast<scan::FitKind>(definitionFit.kind)) {
        case scan::FitKind::Plane:
            kind = "Plane";
            break;
        case scan::FitKind::Cylinder:
            kind = "Cylinder \u00d8 " + scan::formatMm(2.0 * definitionFit.radius, 3);
            break;
        case scan::FitKind::Cone:
            kind = "Cone " + scan::formatFixed(definitionFit.angle * 2.0 * 180.0 / 3.141592653589793, 2) +
                   "\u00b0";
            break;
        case scan::FitKind::Sphere:
            kind = "Sphere \u00d8 " + scan::formatMm(2.0 * definitionFit.radius, 3);
            break;
        default:
            kind = "Freeform";
            break;
    }
    return kind + ", " + scan::formatMm(definitionFit.rms, 3) + " RMS";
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
