// The scan change command, the dispatch of scan changes, the region work, and the cache that
// hands background results to the command.
#include "core/scan/scan_change_command.h"

#include <array>
#include <memory>
#include <mutex>

#include "core/base/text_utils.h"
#include "core/base/units.h"
#include "core/document/document.h"
#include "core/exchange/kernel_calls.h"
#include "core/scan/align_scan.h"
#include "core/scan/repair_scan.h"
#include "core/scan/scan_arguments.h"

namespace cad {
namespace {

/// The one remembered background result, under its mutex.
struct ScanChangeCache {
    std::mutex mutex;
    std::string key;
    std::weak_ptr<const scan::Mesh> mesh;
    std::weak_ptr<const scan::Segmentation> regions;
    bool hadRegions = false;
    std::optional<Result<ScanState>> result;
    std::string message;

    bool matches(const std::string& text, const ScanState& current) const
    {
        if (!result || key != text || !current.mesh || mesh.lock() != current.mesh) return false;
        if (!hadRegions) return current.regions == nullptr;
        return current.regions != nullptr && regions.lock() == current.regions;
    }
};

ScanChangeCache& cache()
{
    static ScanChangeCache entry;
    return entry;
}

Result<ScanState> scanRegions(const CommandRecord& record, ScanState state, const std::string& label,
                              std::string& message, std::chrono::nanoseconds limit)
{
    if (record.boolean("clear").value_or(false)) {
        state.regions.reset();
        message = "Cleared " + label + "'s regions.";
        return state;
    }
    const CommandValue* show = record.find("show");
    if (show != nullptr && record.find("sensitivity") == nullptr) {
        state.showRegions = record.boolean("show").value_or(true);
        message = state.showRegions ? "Showing regions." : "Hiding regions.";
        return state;
    }
    std::string error;
    const double sensitivity = readOptionalNumber(record, "sensitivity", error).value_or(50.0);
    if (!error.empty()) return Error{error};
    if (!(sensitivity >= 0.0 && sensitivity <= 100.0))
        return Error{"scan_regions: 'sensitivity' runs from 0 to 100."};
    if (!state.mesh || state.mesh->triangles.empty()) {
        return Error{"Regions are found on a mesh; this scan is a point cloud."};
    }
    const geometry::Deadline deadline(limit);
    bool stopped = false;
    auto regions = std::make_shared<const scan::Segmentation>(scan::segmentMesh(
        *state.mesh, sensitivity / 100.0, [&] { return stopped = stopped || deadline.passed(); }));
    if (stopped) {
        return Error{"scan_regions: finding the regions took too long " + limitText(limit) +
                     "; lower the sensitivity, or decimate the scan first."};
    }
    std::array<std::size_t, 5> counts{};
    for (const scan::Fit& fit : regions->regions) {
        const auto kind = static_cast<std::size_t>(fit.kind);
        ++counts[kind < counts.size() ? kind : counts.size() - 1];
    }
    message = "Found " + std::to_string(regions->regions.size()) + " regions: " + std::to_string(counts[0]) +
              " planes, " + std::to_string(counts[1]) + " cylinders, " + std::to_string(counts[2]) +
              " cones, " + std::to_string(counts[3]) + " spheres, " + std::to_string(counts[4]) +
              " freeform.";
    state.regions = std::move(regions);
    state.showRegions = record.boolean("show").value_or(true);
    return state;
}

}  // namespace

ScanChangeCommand::ScanChangeCommand(CommandRecord record) : record_(std::move(record)) {}

ScanChangeCommand::~ScanChangeCommand() = default;

CommandRecord ScanChangeCommand::record() const
{
    return record_;
}

CommandResult ScanChangeCommand::execute(Document& document)
{
    if (scanName_.empty()) {
        const std::string text = record_.string("scan").value_or(std::string());
        const ScanObject* found = findScan(document, text);
        if (found == nullptr) {
            return CommandResult::failure(text::excerpt(record_.name) + ": no scan named '" +
                                          text::excerpt(text) + "'.");
        }
        scanName_ = found->name();
        record_.set("scan", scanName_);
    }
    auto* scanObject = document.findAs<ScanObject>(scanName_);
    if (scanObject == nullptr) return CommandResult::failure("No scan named '" + scanName_ + "'.");
    const ScanState current = scanObject->state();
    if (!after_) {
        Result<ScanState> computed = computeScanChange(record_, document, *scanObject, message_);
        if (!computed) return CommandResult::failure(computed.error());
        after_ = std::move(computed).value();
    }
    before_ = current;
    scanObject->setState(*after_);
    document.notifyChanged(*scanObject);
    return CommandResult::success(message_);
}

void ScanChangeCommand::undo(Document& document)
{
    auto* scanObject = document.findAs<ScanObject>(scanName_);
    if (scanObject == nullptr || !before_) return;
    scanObject->setState(*before_);
    document.notifyChanged(*scanObject);
}

Result<ScanState> computeScanChange(const CommandRecord& record, const Document& document,
                                    const ScanObject& scan, std::string& message)
{
    ScanState state = scan.state();
    const std::string& label = scan.displayName();
    if (record.name == "align_scan" || record.name == "move_scan") {
        if (record.name == "align_scan" && record.boolean("reset").value_or(false)) {
            state.placement = scan::RigidTransform();
            message = "Put " + label + " back where it came in.";
            return state;
        }
        Result<scan::RigidTransform> change =
            record.name == "align_scan" ? alignScan(document, record) : moveScan(record);
        if (!change) return Error{change.error()};
        state.placement = state.placement.then(*change);
        if (state.mesh && !scan::placedWithinModelRange(*state.mesh, state.placement)) {
            return Error{record.name + ": that would take " + label +
                         " out of range: " + std::string(units::kModelRangeText) + "."};
        }
        message = (record.name == "align_scan" ? "Aligned " : "Moved ") + label + ".";
        return state;
    }
    {
        ScanChangeCache& entry = cache();
        const std::lock_guard<std::mutex> lock(entry.mutex);
        if (entry.matches(record.toText(), state)) {
            Result<ScanState> taken = std::move(*entry.result);
            message = std::move(entry.message);
            entry.result.reset();
            entry.key.clear();
            entry.message.clear();
            entry.mesh.reset();
            entry.regions.reset();
            entry.hadRegions = false;
            if (taken) taken->placement = state.placement;
            return taken;
        }
    }
    return runScanChange(record, std::move(state), label, message);
}

Result<ScanState> runScanChange(const CommandRecord& record, ScanState start, const std::string& label,
                                std::string& message, std::chrono::nanoseconds limit)
{
    if (record.name == "scan_regions") return scanRegions(record, std::move(start), label, message, limit);
    if (record.name == "repair_scan") return repairScan(record, std::move(start), label, message);
    return Error{text::excerpt(record.name) + " isn't scan work."};
}

bool isHeavyScanChange(const CommandRecord& record)
{
    if (record.name == "repair_scan") return true;
    if (record.name != "scan_regions") return false;
    if (record.boolean("clear").value_or(false)) return false;
    if (record.find("show") != nullptr) return record.find("sensitivity") != nullptr;
    return true;
}

void rememberScanChange(const CommandRecord& record, const ScanState& start, Result<ScanState> result,
                        std::string message)
{
    ScanChangeCache& entry = cache();
    const std::lock_guard<std::mutex> lock(entry.mutex);
    entry.key = record.toText();
    entry.mesh = start.mesh;
    entry.regions = start.regions;
    entry.hadRegions = start.regions != nullptr;
    entry.result = std::move(result);
    entry.message = std::move(message);
}

}  // namespace cad
