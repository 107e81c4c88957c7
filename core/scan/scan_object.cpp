// The scan object: its placement, its summary, and the number texts the scan messages share.
#include "core/scan/scan_object.h"

#include <Standard_Failure.hxx>

#include "core/base/units.h"

namespace cad {

namespace scan {

std::string groupThousands(std::uint64_t count)
{
    const std::string digits = std::to_string(count);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string formatFixed(double value, int decimals)
{
    return units::formatFixed(value, decimals);
}

std::string formatMm(double millimetres, int decimals)
{
    return formatFixed(millimetres, decimals) + " mm";
}

}  // namespace scan

ScanObject::ScanObject(std::string name, std::shared_ptr<const scan::Mesh> mesh, std::string source)
    : DocumentObject(std::move(name)), mesh_(std::move(mesh)), source_(std::move(source))
{
}

gp_Trsf ScanObject::placement() const
{
    const auto& r = transform.rotation;
    const auto& t = transform.translation;
    gp_Trsf out;
    try {
        out.SetValues(r[0], r[1], r[2], t[0], r[3], r[4], r[5], t[1], r[6], r[7], r[8], t[2]);
    } catch (const Standard_Failure&) {
        // A rotation without an inverse (only a damaged file can hold one) draws unmoved.
        return gp_Trsf();
    }
    return out;
}

std::string ScanObject::summary() const
{
    if (!mesh_) return "empty";
    if (mesh_->triangles.empty()) return scan::groupThousands(mesh_->vertices.size()) + " points";
    return scan::groupThousands(mesh_->triangles.size()) + " triangles";
}

void ScanObject::setState(const ScanState& state)
{
    mesh_ = state.mesh;
    regions_ = state.regions;
    transform = state.placement;
    showRegions = state.showRegions;
}

}  // namespace cad
