// extract_scan: where on the scan, which triangles, the fit, the name and label, the message.
#include "core/scan/extract_scan.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "core/base/text_utils.h"
#include "core/base/units.h"
#include "core/commands/argument_readers.h"
#include "core/document/document.h"
#include "core/features/deadline.h"
#include "core/scan/adjacency.h"
#include "core/scan/fit_json.h"
#include "core/scan/fit_object.h"
#include "core/scan/parallel_ranges.h"
#include "core/scan/primitive_fit.h"
#include "core/scan/scan_arguments.h"
#include "core/scan/scan_object.h"
#include "core/scan/segmentation.h"
#include "core/scan/vec3.h"

namespace cad {

namespace scan {

std::optional<std::uint32_t> nearestTriangle(const Mesh& mesh, const Vec3& point)
{
    if (mesh.triangles.empty()) return std::nullopt;
    struct Best {
        double distance = std::numeric_limits<double>::infinity();
        std::size_t triangle = 0;
    };
    // The first nearest triangle of a range, going up through it.
    const auto search = [&](std::size_t begin, std::size_t end, Best& best) {
        for (std::size_t t = begin; t < end; ++t) {
            const Vec3 c = mesh.triangleCentroid(t);
            const double dx = c[0] - point[0];
            const double dy = c[1] - point[1];
            const double dz = c[2] - point[2];
            const double d = dx * dx + dy * dy + dz * dz;
            if (d < best.distance) best = {d, t};
        }
    };
    const std::size_t count = mesh.triangles.size();
    // Ranges in order, each a thread of its own on large meshes; the first range holding the
    // smallest distance wins, as a single pass from the first triangle would choose.
    const unsigned threads = count < 200'000 ? 1u : workerCount(0);
    const std::size_t chunk = (count + threads - 1) / threads;
    std::vector<Best> bests((count + chunk - 1) / chunk);
    if (threads == 1) {
        search(0, count, bests[0]);
    } else {
        runInRanges(count, threads,
                    [&](std::size_t begin, std::size_t end) { search(begin, end, bests[begin / chunk]); });
    }
    Best best;
    for (const Best& candidate : bests) {
        if (candidate.distance < best.distance) best = candidate;
    }
    // Every centroid farther than any double (or not a number): the first triangle, as a single
    // pass keeps it.
    return static_cast<std::uint32_t>(best.distance < std::numeric_limits<double>::infinity() ? best.triangle
                                                                                              : 0);
}

Result<std::vector<std::uint32_t>> growExtractRegion(const Mesh& mesh, const Adjacency& adjacency,
                                                     const Segmentation* regions,
                                                     const std::vector<std::uint32_t>& seeds,
                                                     std::int32_t kind, double tolerance, double angle,
                                                     const geometry::Deadline* deadline)
{
    if (seeds.empty()) return Error{"extract_scan: 'triangles' is empty."};
    std::vector<std::uint32_t> list;
    const std::uint32_t first = seeds.front();
    if (regions != nullptr && first < regions->regionOf.size() && regions->regionOf[first] != -1 &&
        static_cast<std::size_t>(regions->regionOf[first]) < regions->regions.size() &&
        regions->regions[static_cast<std::size_t>(regions->regionOf[first])].kind == kind) {
        const std::int32_t wanted = regions->regionOf[first];
        for (std::size_t t = 0; t < regions->regionOf.size() && t < mesh.triangles.size(); ++t) {
            if (regions->regionOf[t] == wanted) list.push_back(static_cast<std::uint32_t>(t));
        }
    } else {
        Result<std::vector<std::uint32_t>> grown =
            growRegionTriangles(mesh, adjacency, first, kind, tolerance, angle);
        if (!grown) return Error{grown.error()};
        list = std::move(grown).value();
    }
    for (std::size_t i = 1; i < seeds.size(); ++i) {
        if (deadline != nullptr && deadline->passed()) {
            return Error{"extract_scan: growing from so many triangles took too long; give fewer."};
        }
        Result<std::vector<std::uint32_t>> grown =
            growRegionTriangles(mesh, adjacency, seeds[i], kind, tolerance, angle);
        if (!grown) return Error{grown.error()};
        list.insert(list.end(), grown->begin(), grown->end());
    }
    // In ascending order, each once: sorted when the list is short against the mesh, else a mark
    // per triangle of the mesh read in order.
    if (list.size() < mesh.triangles.size() / 32) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        return list;
    }
    std::vector<std::uint8_t> listed(mesh.triangles.size(), 0);
    for (const std::uint32_t t : list) listed[t] = 1;
    list.clear();
    for (std::size_t t = 0; t < listed.size(); ++t) {
        if (listed[t] != 0) list.push_back(static_cast<std::uint32_t>(t));
    }
    return list;
}

}  // namespace scan

namespace {

constexpr const char* kNoWhere = "extract_scan: say where: 'triangle', 'triangles', 'point' or 'region'.";

/// Reads a decimal number at `pos` after blanks; moves `pos` past it.
std::optional<double> numberAt(const std::string& text, std::size_t& pos)
{
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    std::size_t begin = pos;
    if (begin < text.size() && text[begin] == '+') ++begin;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data() + begin, text.data() + text.size(), value);
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    pos = static_cast<std::size_t>(end - text.data());
    return value;
}

/// The point "x y z" (commas may separate), missing y and z 0; nothing when x is unreadable.
std::optional<scan::Vec3> readPoint(const std::string& text)
{
    std::size_t pos = 0;
    const std::optional<double> x = numberAt(text, pos);
    if (!x) return std::nullopt;
    scan::Vec3 out{*x, 0.0, 0.0};
    for (std::size_t i = 1; i < 3; ++i) {
        if (pos < text.size() && text[pos] == ',') ++pos;
        const std::optional<double> value = numberAt(text, pos);
        if (!value) break;
        out[i] = *value;
    }
    return out;
}

/// An item of `triangles` as a triangle index: blanks, then decimal digits up to the first
/// other character; nothing when it starts with no digit or passes 32 bits.
std::optional<std::uint32_t> triangleItem(std::string_view item)
{
    std::size_t pos = 0;
    while (pos < item.size() && std::isspace(static_cast<unsigned char>(item[pos]))) ++pos;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(item.data() + pos, item.data() + item.size(), value);
    if (error != std::errc()) return std::nullopt;
    return value;
}

bool isBlank(std::string_view item)
{
    return std::all_of(item.begin(), item.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

std::string capitalised(std::string_view word)
{
    std::string out(word);
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

/// Where to fit: a region's triangles, or seeds to grow from.
struct Where {
    std::vector<std::uint32_t> regionTriangles;
    std::vector<std::uint32_t> seeds;
    bool byRegion = false;
};

Result<Where> findWhere(const ScanObject& scanObject, CommandRecord& record, std::string& readerError)
{
    const scan::Mesh& mesh = *scanObject.mesh();
    const double triangleCount = static_cast<double>(mesh.triangles.size());
    Where where;
    // Every number is compared as it came, before any conversion to an integer.
    const std::optional<double> region = readOptionalNumber(record, "region", readerError);
    const std::optional<double> triangle = readOptionalNumber(record, "triangle", readerError);
    if (!readerError.empty()) return Error{readerError};
    if (region) {
        const std::shared_ptr<const scan::Segmentation>& regions = scanObject.regions();
        if (!regions || !(*region >= 0.0) || !(*region < static_cast<double>(regions->regions.size()))) {
            return Error{"extract_scan: " + scanObject.displayName() + " has no region " +
                         text::excerpt(scan::formatFixed(*region, 0)) + " (run scan_regions)."};
        }
        const auto wanted = static_cast<std::int32_t>(*region);
        for (std::size_t t = 0; t < regions->regionOf.size() && t < mesh.triangles.size(); ++t) {
            if (regions->regionOf[t] == wanted)
                where.regionTriangles.push_back(static_cast<std::uint32_t>(t));
        }
        where.byRegion = true;
        return where;
    }
    if (triangle) {
        if (!(*triangle >= 0.0) || !(*triangle < triangleCount))
            return Error{"extract_scan: there's no such triangle."};
        where.seeds.push_back(static_cast<std::uint32_t>(*triangle));
        return where;
    }
    if (record.find("triangles") != nullptr) {
        const std::string list = record.string("triangles").value_or(std::string());
        std::size_t begin = 0;
        while (begin <= list.size()) {
            const std::size_t end = std::min(list.find(';', begin), list.size());
            const std::string_view item(list.data() + begin, end - begin);
            begin = end + 1;
            if (isBlank(item)) continue;
            const std::optional<std::uint32_t> index = triangleItem(item);
            if (!index || *index >= mesh.triangles.size()) {
                return Error{"extract_scan: there's no triangle " + text::excerpt(item) + "."};
            }
            where.seeds.push_back(*index);
        }
        if (where.seeds.empty()) return Error{"extract_scan: 'triangles' is empty."};
        return where;
    }
    if (record.find("point") != nullptr) {
        const std::optional<scan::Vec3> point = readPoint(record.string("point").value_or(std::string()));
        if (!point) return Error{"extract_scan: 'point' is \"x y z\" in the model."};
        for (const double c : *point) {
            if (!units::withinModelRange(c)) {
                return Error{"extract_scan: 'point' is out of range: " + std::string(units::kModelRangeText) +
                             "."};
            }
        }
        const std::optional<std::uint32_t> seed =
            scan::nearestTriangle(mesh, scanObject.transform.inverse().apply(*point));
        if (!seed) return Error{"extract_scan: the scan is empty."};
        record.set("triangle", static_cast<std::int64_t>(*seed));
        where.seeds.push_back(*seed);
        return where;
    }
    return Error{kNoWhere};
}

/// The triangles grown from the seeds, with the record's tolerance and angle (automatic
/// tolerance: from the scan's spacing and noise).
Result<std::vector<std::uint32_t>> growFromSeeds(const ScanObject& scanObject, const CommandRecord& record,
                                                 const std::vector<std::uint32_t>& seeds, scan::FitKind kind)
{
    const scan::Mesh& mesh = *scanObject.mesh();
    std::string readerError;
    double tolerance = readOptionalLength(record, "tolerance", readerError).value_or(0.0);
    const double angle = readOptionalNumber(record, "angle", readerError).value_or(20.0);
    if (!readerError.empty()) return Error{readerError};
    if (!(angle > 0.0 && angle <= 180.0)) return Error{"extract_scan: 'angle' runs from 0 to 180 degrees."};
    const geometry::Deadline deadline(geometry::kKernelStepLimit);
    const scan::Adjacency adjacency = scan::buildAdjacency(mesh);
    if (!(tolerance > 0.0)) {
        tolerance = std::max(0.05 * mesh.typicalSpacing(), 3.0 * mesh.noiseLevel(adjacency));
    }
    return scan::growExtractRegion(mesh, adjacency, scanObject.regions().get(), seeds,
                                   static_cast<std::int32_t>(kind), tolerance, angle, &deadline);
}

/// How many fitted primitives of the document are of `kind`.
std::size_t fitsOfKind(const Document& document, std::string_view kind)
{
    std::size_t count = 0;
    for (const auto& object : document.objects()) {
        const auto* fit = dynamic_cast<const FitObject*>(object.get());
        if (fit == nullptr || !fit->params().is_object()) continue;
        const auto entry = fit->params().find("kind");
        if (entry != fit->params().end() && entry->is_string() &&
            entry->get_ref<const std::string&>() == kind) {
            ++count;
        }
    }
    return count;
}

}  // namespace

Result<std::unique_ptr<DocumentObject>> extractScan(Document& document, CommandRecord& record,
                                                    std::string& message)
{
    const std::string scanText = record.string("scan").value_or(std::string());
    const ScanObject* scanObject = findScan(document, scanText);
    if (scanObject == nullptr) return Error{"extract_scan: no scan named '" + text::excerpt(scanText) + "'."};
    record.set("scan", scanObject->name());
    if (!scanObject->mesh() || scanObject->mesh()->triangles.empty()) {
        return Error{"Shapes are fitted to a mesh; this scan is a point cloud."};
    }
    const std::optional<scan::FitKind> kind =
        scan::parseFitKind(record.find("kind") == nullptr ? std::string("plane")
                                                          : record.string("kind").value_or(std::string()));
    if (!kind || *kind == scan::FitKind::Freeform) {
        return Error{"extract_scan: 'kind' must be plane, cylinder, cone or sphere."};
    }
    const std::string kindText(scan::fitKindName(*kind));

    std::string readerError;
    Result<Where> where = findWhere(*scanObject, record, readerError);
    if (!where) return Error{where.error()};
    if (!readerError.empty()) return Error{readerError};

    std::vector<std::uint32_t> list;
    if (where->byRegion) {
        list = std::move(where->regionTriangles);
    } else {
        Result<std::vector<std::uint32_t>> grown = growFromSeeds(*scanObject, record, where->seeds, *kind);
        if (!grown) return Error{grown.error()};
        list = std::move(grown).value();
    }
    if (list.size() < 3) return Error{"Too little of the scan there to fit a " + kindText + "."};
    Result<scan::Fit> fit = scan::fitPrimitive(*scanObject->mesh(), list, static_cast<std::int32_t>(*kind));
    if (!fit) return Error{fit.error()};

    const CommandValue* givenName = record.find("name");
    const auto* givenText = givenName != nullptr ? std::get_if<std::string>(givenName) : nullptr;
    const bool labelled =
        givenName == nullptr || (givenText != nullptr && givenText->rfind("Extract", 0) == 0);
    Result<std::string> name = takeObjectName(document, record, "Extract");
    if (!name) return Error{name.error()};
    auto object = std::make_unique<FitObject>(*name, scan::fitToJson(scanObject->name(), *fit, list.size()));
    if (labelled)
        object->setLabel(capitalised(kindText) + std::to_string(1 + fitsOfKind(document, kindText)));
    message = "Extracted " + object->displayName() + ": " + object->summary() + " (" +
              std::to_string(list.size()) + " triangles).";
    return std::unique_ptr<DocumentObject>(std::move(object));
}

}  // namespace cad
