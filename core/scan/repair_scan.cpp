// The operations of repair_scan: cleaning, hole filling, smoothing, density changes, meshing of a
// cloud and facing, each on a new copy of the scan's mesh.
#include "core/scan/repair_scan.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "core/base/text_utils.h"
#include "core/exchange/kernel_calls.h"
#include "core/scan/points_to_mesh.h"
#include "core/scan/repair.h"
#include "core/scan/scan_arguments.h"
#include "core/scan/scan_deadline.h"
#include "core/scan/scan_object.h"

namespace cad {
namespace {

constexpr const char* kHolesMessage = "repair_scan: 'holes' is a list of hole numbers, \"0; 3\".";
/// The most triangles a repair that adds them (refine, fill_holes, mesh) may leave: about 250 MB
/// of mesh, and what the later work on a scan still handles in good time.
constexpr std::uint64_t kMostRepairedTriangles = 5'000'000;
/// Filling holes adds at most this many triangles, or ten times the scan's own when that is more:
/// a patch is meant to close a hole in a scan, not to outweigh the scan.
constexpr std::uint64_t kMostFillTriangles = 100'000;

/// Refuses a fill that would add more than its bound, before any of the work.
Result<void> checkFillSize(const scan::Mesh& mesh, const std::vector<std::vector<std::uint32_t>>& loops,
                           const std::vector<std::uint64_t>& chosen, bool flat)
{
    const std::uint64_t before = mesh.triangles.size();
    const std::uint64_t added = scan::estimateFillTriangles(mesh, loops, chosen, flat);
    const std::uint64_t most = std::min(std::max(kMostFillTriangles, 10 * before),
                                        std::max(kMostRepairedTriangles, before) - before);
    if (added <= most) return {};
    return Error{
        "repair_scan: filling those holes would add about " + scan::groupThousands(added) +
        " triangles, more than the " + scan::groupThousands(most) +
        " a fill may add to this scan; fill fewer holes, or give a 'size' that leaves the large ones open."};
}

/// A share argument held to [low, 100]; NaN counts as `low`.
double heldShare(std::optional<double> value, double fallback, double low)
{
    const double share = value.value_or(fallback);
    if (std::isnan(share)) return low;
    return std::clamp(share, low, 100.0);
}

/// A percentage argument (`share`, `strength`): refused outside 0 to 100, where no part of a
/// scan is meant.
std::optional<double> readPercent(const CommandRecord& record, std::string_view key, std::string& error)
{
    const std::optional<double> value = readOptionalNumber(record, key, error);
    if (value && !(*value >= 0.0 && *value <= 100.0)) {
        error = "repair_scan: '" + std::string(key) + "' runs from 0 to 100.";
        return std::nullopt;
    }
    return value;
}

Result<scan::RepairSummary> fillHoles(const CommandRecord& record, scan::Mesh& mesh, std::string& error)
{
    const double size = readOptionalLength(record, "size", error).value_or(0.0);
    if (!error.empty()) return Error{error};
    const bool flat = record.boolean("flat").value_or(false);
    std::optional<std::vector<std::uint64_t>> listed;
    if (const CommandValue* given = record.find("holes"); given != nullptr) {
        const std::optional<std::string> text = record.string("holes");
        listed = text ? parseHoleNumbers(*text) : std::nullopt;
        if (!listed) return Error{kHolesMessage};
    }
    const std::vector<std::vector<std::uint32_t>> loops = scan::boundaryLoops(mesh);
    std::vector<std::uint64_t> kept;
    if (listed) {
        kept = *listed;
    } else {
        for (std::size_t i = 0; i < loops.size(); ++i) {
            if (size <= 0.0 || mesh.loopSpan(loops[i]) <= size) kept.push_back(i);
        }
    }
    if (Result<void> bounded = checkFillSize(mesh, loops, kept, flat); !bounded)
        return Error{bounded.error()};
    if (flat) return scan::fillHolesFlat(mesh, kept);
    return listed ? scan::fillHolesCurved(mesh, size, &*listed) : scan::fillHolesCurved(mesh, size, nullptr);
}

scan::RepairSummary decimateScan(const CommandRecord& record, scan::Mesh& mesh, std::string& error)
{
    const double share = heldShare(readPercent(record, "share", error), 50.0, 1.0);
    if (!error.empty()) return {};
    if (mesh.triangles.empty())
        return scan::thinPoints(mesh, std::sqrt(100.0 / share) * mesh.typicalSpacing());
    const double triangles = readOptionalNumber(record, "triangles", error).value_or(0.0);
    if (!error.empty()) return {};
    if (!(triangles >= 0.0) || std::floor(triangles) != triangles) {
        error = "repair_scan: 'triangles' must be a whole number, 0 or more.";
        return {};
    }
    const double count = static_cast<double>(mesh.triangles.size());
    const double wanted = triangles > 0.0 ? triangles : count * share / 100.0;
    // Compared as a double first: a huge or infinite count is "keep everything", never a cast.
    if (!(wanted < count)) return {};
    return scan::decimate(mesh, static_cast<std::uint64_t>(std::floor(wanted)));
}

}  // namespace

std::optional<std::vector<std::uint64_t>> parseHoleNumbers(const std::string& text)
{
    std::vector<std::uint64_t> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start, end - start);
        start = end + 1;
        std::size_t at = piece.find_first_not_of(" \t\r\n");
        if (at == std::string::npos) continue;
        if (piece[at] < '0' || piece[at] > '9') return std::nullopt;
        std::uint64_t value = 0;
        for (; at < piece.size() && piece[at] >= '0' && piece[at] <= '9'; ++at) {
            value = value * 10 + static_cast<std::uint64_t>(piece[at] - '0');
            if (value > 0xFFFFFFFFull) return std::nullopt;
        }
        out.push_back(value);
    }
    return out;
}

namespace {

Result<ScanState> runRepair(const CommandRecord& record, const std::string& operation, ScanState start,
                            const std::string& label, std::string& message)
{
    auto mesh = std::make_shared<scan::Mesh>(start.mesh ? *start.mesh : scan::Mesh());
    scan::RepairSummary summary;
    std::string error;
    std::string own;
    if (operation == "clean" || operation == "small_pieces") {
        // Held to 0..100 like decimate's share: above 100 every piece, the largest too, would go.
        const double share = heldShare(readPercent(record, "share", error), 5.0, 0.0);
        if (!error.empty()) return Error{error};
        if (operation == "clean") {
            const scan::RepairSummary defects = scan::removeDefects(*mesh);
            const scan::RepairSummary pieces = scan::removeSmallPieces(*mesh, share / 100.0);
            scan::fixNormals(*mesh);
            summary.trianglesRemoved = defects.trianglesRemoved + pieces.trianglesRemoved;
            summary.pointsRemoved = defects.pointsRemoved + pieces.pointsRemoved;
        } else {
            summary = scan::removeSmallPieces(*mesh, share / 100.0);
        }
    } else if (operation == "defects") {
        summary = scan::removeDefects(*mesh);
    } else if (operation == "fill_holes") {
        Result<scan::RepairSummary> filled = fillHoles(record, *mesh, error);
        if (!filled) return Error{filled.error()};
        summary = *filled;
    } else if (operation == "smooth") {
        const double iterations = readOptionalNumber(record, "iterations", error).value_or(3.0);
        const double strength = readPercent(record, "strength", error).value_or(50.0);
        if (!error.empty()) return Error{error};
        if (!(iterations >= 1.0 && iterations <= 100.0))
            return Error{"repair_scan: smooth 'iterations' from 1 to 100."};
        mesh->smooth(static_cast<int>(iterations), strength / 100.0);
        own = "Smoothed " + label + ".";
    } else if (operation == "decimate") {
        summary = decimateScan(record, *mesh, error);
    } else if (operation == "refine") {
        const double size = readOptionalLength(record, "size", error).value_or(0.0);
        if (!error.empty()) return Error{error};
        if (!(size > 0.0)) return Error{"repair_scan: refine needs 'size', the longest edge to leave."};
        // About the triangles of that size the surface holds, beside those already there.
        const double made = static_cast<double>(mesh->triangles.size()) + mesh->area() / (0.43 * size * size);
        if (!(made <= static_cast<double>(kMostRepairedTriangles))) {
            return Error{"repair_scan: refining to " + text::formatGeneral(size) + " mm would make about " +
                         (made < 1e15 ? scan::groupThousands(static_cast<std::uint64_t>(made))
                                      : std::string("far too many")) +
                         " triangles, more than the " + scan::groupThousands(kMostRepairedTriangles) +
                         " a repair may make; choose a larger size."};
        }
        summary = scan::refine(*mesh, size, 0);
    } else if (operation == "mesh") {
        const double size = readOptionalLength(record, "size", error).value_or(0.0);
        if (!error.empty()) return Error{error};
        if (!mesh->triangles.empty()) return Error{label + " is a mesh already."};
        Result<scan::Mesh> made = scan::meshPoints(*mesh, size);
        if (!made) return Error{made.error()};
        own = "Meshed " + label + ": " + std::to_string(mesh->vertices.size()) + " points into " +
              std::to_string(made->triangles.size()) + " triangles.";
        *mesh = std::move(made).value();
    } else if (operation == "fix_normals") {
        scan::fixNormals(*mesh);
        own = "Turned " + label + "'s triangles to face out.";
    } else if (operation == "flip_normals") {
        mesh->flipNormals();
        own = "Flipped " + label + "'s triangles.";
    } else if (operation == "outliers") {
        summary = scan::removeOutliers(*mesh, 0.0);
    } else {
        return Error{
            "repair_scan: 'operation' must be clean, small_pieces, defects, fill_holes, smooth, decimate, "
            "refine, mesh, fix_normals, flip_normals or outliers."};
    }
    if (!error.empty()) return Error{error};
    if (mesh->vertices.empty()) return Error{"That would leave nothing of the scan."};
    message = own.empty() ? label + ": " + summary.text() : own;
    start.mesh = std::move(mesh);
    start.regions.reset();
    return start;
}

}  // namespace

Result<ScanState> repairScan(const CommandRecord& record, ScanState start, const std::string& label,
                             std::string& message)
{
    const std::string operation = record.string("operation").value_or(std::string());
    try {
        return runRepair(record, operation, std::move(start), label, message);
    } catch (const scan::ScanTimeUp&) {
        // The operation worked on its own copy of the mesh: dropping it leaves the scan as it was.
        return Error{"repair_scan: " + operation + " took too long " +
                     limitText(geometry::kCommandKernelLimit) + "; work on a smaller scan."};
    }
}

}  // namespace cad
