// Scans in the document JSON: the mesh blob and the region indices as "scans/" entries, the
// placement as twelve numbers written as they are, and the checks a scan passes when read back.
#include "core/project/scan_json.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/project/json_values.h"
#include "core/project/zip_archive.h"
#include "core/scan/fit_json.h"
#include "core/scan/mesh_blob.h"
#include "core/scan/scan_object.h"

namespace cad {
namespace {

/// The index the regions entry holds for a triangle in no region.
constexpr std::uint32_t kNoRegion = 0xFFFFFFFFu;
/// How far a stored rotation may be from an exact one, per entry of R R^T and in its determinant.
constexpr double kRotationTolerance = 1e-6;

std::string regionIndexBytes(const std::vector<std::int32_t>& regionOf)
{
    std::string bytes(regionOf.size() * 4, '\0');
    if constexpr (std::endian::native == std::endian::little) {
        if (!regionOf.empty()) std::memcpy(bytes.data(), regionOf.data(), bytes.size());
    } else {
        for (std::size_t i = 0; i < regionOf.size(); ++i) {
            const auto value = static_cast<std::uint32_t>(regionOf[i]);
            for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<char>((value >> (8 * b)) & 0xFFu);
        }
    }
    return bytes;
}

std::uint32_t littleEndian32(const char* bytes)
{
    std::uint32_t value = 0;
    for (int b = 3; b >= 0; --b) value = (value << 8) | static_cast<unsigned char>(bytes[b]);
    return value;
}

/// Whether the twelve numbers are finite and the first nine a rotation within the tolerance.
bool isRigidPlacement(const scan::RigidTransform& placement)
{
    for (const double value : placement.rotation) {
        if (!std::isfinite(value)) return false;
    }
    for (const double value : placement.translation) {
        if (!std::isfinite(value)) return false;
    }
    const auto& r = placement.rotation;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double dot =
                r[3 * i] * r[3 * j] + r[3 * i + 1] * r[3 * j + 1] + r[3 * i + 2] * r[3 * j + 2];
            if (std::abs(dot - (i == j ? 1.0 : 0.0)) > kRotationTolerance) return false;
        }
    }
    const double determinant = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                               r[2] * (r[3] * r[7] - r[4] * r[6]);
    return std::abs(determinant - 1.0) <= kRotationTolerance;
}

scan::RigidTransform readPlacement(const Json& placementJson, const std::string& context)
{
    if (!placementJson.is_array() || placementJson.size() != 12) {
        throwReadError(context + ": \"placement\" must be 12 numbers");
    }
    for (const Json& number : placementJson) {
        if (!number.is_number()) throwReadError(context + ": \"placement\" must be 12 numbers");
    }
    scan::RigidTransform placement;
    for (std::size_t i = 0; i < 9; ++i) placement.rotation[i] = placementJson[i].get<double>();
    for (std::size_t i = 0; i < 3; ++i) placement.translation[i] = placementJson[9 + i].get<double>();
    if (!isRigidPlacement(placement)) {
        throwReadError(context + ": its placement is damaged: it is not a rotation and a move");
    }
    return placement;
}

/// The segmentation the "regions" object describes, or null when it does not fit the mesh.
std::shared_ptr<const scan::Segmentation> readRegions(const Json& regions, const scan::Mesh& mesh,
                                                      ZipReader& archive)
{
    const auto of = regions.find("of");
    const auto list = regions.find("list");
    if (of == regions.end() || !of->is_string() || list == regions.end() || !list->is_array()) return nullptr;
    const std::uint64_t expected = std::uint64_t{4} * mesh.triangles.size();
    Result<std::string> bytes = archive.read(of->get<std::string>(), expected + 1);
    if (!bytes.ok() || bytes.value().size() != expected) return nullptr;

    auto segmentation = std::make_shared<scan::Segmentation>();
    for (const Json& fit : *list) segmentation->regions.push_back(scan::fitFromJson(fit));
    const std::uint64_t regionCount = segmentation->regions.size();
    segmentation->regionOf.resize(mesh.triangles.size());
    const char* data = bytes.value().data();
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        const std::uint32_t index = littleEndian32(data + 4 * t);
        segmentation->regionOf[t] =
            index != kNoRegion && index < regionCount ? static_cast<std::int32_t>(index) : -1;
    }
    return segmentation;
}

}  // namespace

void writeScanJson(const ScanObject& scan, Json& element, ProjectBlobs& blobs, EntryNames& names)
{
    const std::string context = "scan " + scan.name();
    const std::string meshEntry = names.claim("scans/", scan.name(), ".mesh");
    blobs[meshEntry] =
        scan.mesh() != nullptr ? scan::writeMeshBlob(*scan.mesh()) : scan::writeMeshBlob(scan::Mesh{});
    element["mesh"] = meshEntry;
    element["file"] = scan.source();
    element["size"] = scan.summary();
    if (!scan.transform.isIdentity()) {
        // Written as they are, negative zeros included: the placement reads back bit for bit.
        Json placement = Json::array();
        for (const double value : scan.transform.rotation) {
            if (!std::isfinite(value)) throwNotFinite(context, "placement");
            placement.push_back(value);
        }
        for (const double value : scan.transform.translation) {
            if (!std::isfinite(value)) throwNotFinite(context, "placement");
            placement.push_back(value);
        }
        element["placement"] = std::move(placement);
    }
    if (const std::shared_ptr<const scan::Segmentation>& regions = scan.regions(); regions != nullptr) {
        const std::string regionEntry = names.claim("scans/", scan.name(), ".regions");
        blobs[regionEntry] = regionIndexBytes(regions->regionOf);
        Json list = Json::array();
        for (const scan::Fit& fit : regions->regions) list.push_back(scan::fitToJson("", fit, 0));
        element["regions"] = Json{{"of", regionEntry}, {"list", std::move(list)}, {"show", scan.showRegions}};
    }
}

std::unique_ptr<DocumentObject> readScanJson(const Json& element, const std::string& name, ZipReader& archive)
{
    const std::string context = "scan " + name;
    Result<std::string> blob = archive.read(readStringOr(element, "mesh", std::string(), context));
    if (!blob.ok()) throwReadError(context + ": its mesh is missing from the file");
    Result<scan::Mesh> mesh = scan::readMeshBlob(blob.value());
    if (!mesh.ok()) throwReadError(context + ": " + mesh.error());
    std::string().swap(blob.value());  // the blob is not needed once decoded
    auto shared = std::make_shared<const scan::Mesh>(std::move(mesh).value());

    auto scan =
        std::make_unique<ScanObject>(name, shared, readStringOr(element, "file", std::string(), context));
    if (const auto placement = element.find("placement"); placement != element.end()) {
        scan->transform = readPlacement(*placement, context);
    }
    if (const auto regions = element.find("regions"); regions != element.end() && regions->is_object()) {
        if (std::shared_ptr<const scan::Segmentation> read = readRegions(*regions, *shared, archive)) {
            scan->setSegmentation(std::move(read));
            const auto show = regions->find("show");
            scan->showRegions = show == regions->end() || !show->is_boolean() || show->get<bool>();
        }
    }
    return scan;
}

}  // namespace cad
