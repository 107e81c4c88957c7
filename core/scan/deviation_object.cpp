// The deviation object: its definition's values, the update that measures only when the scan,
// the body, the placement or the tolerance changed, its colour range and its summary.
#include "core/scan/deviation_object.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string_view>

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/named_shape.h"
#include "core/scan/scan_object.h"

namespace cad {
namespace {

std::atomic<std::uint64_t> gMeasurements{0};

const Json* member(const Json& definition, std::string_view key)
{
    if (!definition.is_object()) return nullptr;
    const auto it = definition.find(key);
    return it == definition.end() ? nullptr : &*it;
}

std::string textOf(const Json& definition, std::string_view key)
{
    const Json* value = member(definition, key);
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

/// The number under `key` when it is a finite number, else `fallback`.
double numberOf(const Json& definition, std::string_view key, double fallback)
{
    const Json* value = member(definition, key);
    if (value == nullptr || !value->is_number()) return fallback;
    const double number = value->get<double>();
    return std::isfinite(number) ? number : fallback;
}

bool samePlacement(const scan::RigidTransform& a, const scan::RigidTransform& b)
{
    return a.rotation == b.rotation && a.translation == b.translation;
}

}  // namespace

DeviationObject::DeviationObject(std::string name, Json definition)
    : DefinitionObject(std::move(name), std::move(definition))
{
}

std::unique_ptr<DeviationObject> DeviationObject::create(std::string name, Json definition)
{
    return std::unique_ptr<DeviationObject>(new DeviationObject(std::move(name), std::move(definition)));
}

std::vector<std::string> DeviationObject::dependencies() const
{
    return {scanName(), bodyName()};
}

std::string DeviationObject::scanName() const
{
    return textOf(params(), "scan");
}

std::string DeviationObject::bodyName() const
{
    return textOf(params(), "body");
}

double DeviationObject::tolerance() const
{
    return numberOf(params(), "tolerance", 0.1);
}

std::uint64_t DeviationObject::measurementCount()
{
    return gMeasurements.load();
}

bool DeviationObject::fail(std::string text)
{
    const bool changed = text != error_;
    error_ = std::move(text);
    deviations_.reset();
    measuredMesh_.reset();
    return changed;
}

bool DeviationObject::update(const Document& document)
{
    const auto* scanObject = document.findAs<ScanObject>(scanName());
    if (scanObject == nullptr || !scanObject->mesh()) return fail("Its scan is gone.");
    const auto* body = document.findAs<GeometryObject>(bodyName());
    if (body == nullptr || body->shape().shape.IsNull()) return fail("Its body is gone or empty.");
    const TopoDS_Shape& shape = body->shape().shape;
    const std::shared_ptr<const scan::Mesh>& mesh = scanObject->mesh();
    const scan::RigidTransform& placement = scanObject->transform;
    const double tol = tolerance();
    if (deviations_ && measuredMesh_.lock() == mesh && measuredShape_.IsSame(shape) &&
        samePlacement(measuredPlacement_, placement) && measuredTolerance_ == tol) {
        return false;
    }
    Result<scan::Mesh> surface = scan::shapeToMesh(shape, std::max(0.1 * tol, 0.002));
    if (!surface) return fail(surface.error());
    if (surface->triangles.empty()) return fail("Its body has no surface to measure against.");
    const double limit = std::max(5.0 * mesh->typicalSpacing(), 20.0 * tol);
    ++gMeasurements;
    auto values =
        std::make_shared<std::vector<float>>(scan::computeDeviations(*mesh, placement, *surface, limit));
    stats_ = scan::deviationStats(*values, tol);
    deviations_ = std::move(values);
    measuredMesh_ = mesh;
    measuredShape_ = shape;
    measuredPlacement_ = placement;
    measuredTolerance_ = tol;
    error_.clear();
    return true;
}

double DeviationObject::colourRange() const
{
    const double range = numberOf(params(), "range", 0.0);
    if (range > 0.0) return range;
    const double tol = tolerance();
    const double largest = std::min(std::max(std::abs(stats_.min), std::abs(stats_.max)), 10.0 * tol);
    return std::max(largest, 3.0 * tol);
}

std::string DeviationObject::summary() const
{
    if (!error_.empty()) return error_;
    std::string text = "Within \u00b1" + scan::formatFixed(tolerance(), 3) +
                       " mm: " + scan::formatFixed(stats_.withinShare * 100.0, 1) + "%. Average " +
                       scan::formatFixed(stats_.mean, 3) + " mm, RMS " + scan::formatFixed(stats_.rms, 3) +
                       " mm, from " + scan::formatFixed(stats_.min, 3) + " to " +
                       scan::formatFixed(stats_.max, 3) + " mm";
    if (stats_.tooFar != 0) text += " (" + std::to_string(stats_.tooFar) + " points too far to measure)";
    return text + ".";
}

}  // namespace cad
