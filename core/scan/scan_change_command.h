// The commands that change a scan in place (align_scan, move_scan, repair_scan, scan_regions):
// the new state is computed once, applied, and the old one kept for undo. Heavy changes can be
// computed on a worker thread first and handed over through a one-entry cache.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/features/deadline.h"
#include "core/scan/scan_object.h"

namespace cad {

class Document;

class ScanChangeCommand : public Command {
public:
    explicit ScanChangeCommand(CommandRecord record);
    ~ScanChangeCommand() override;

    /// The record, its `scan` the scan's exact name after the first execute.
    CommandRecord record() const override;
    /// First run: finds the scan ("<command>: no scan named '<text>'."), computes the new state
    /// and applies it. Redo applies the same state again ("No scan named '<name>'." when the scan
    /// is gone). The scan's dependents update.
    CommandResult execute(Document& document) override;
    /// Puts back the state from before the last execute; nothing when the scan is gone.
    void undo(Document& document) override;

private:
    CommandRecord record_;
    std::string scanName_;
    std::optional<ScanState> before_;
    std::optional<ScanState> after_;
    std::string message_;
};

/// The scan's new state for the record: placement only for align_scan and move_scan; for other
/// commands a result remembered for this very record, mesh and regions (taken once, at the scan's
/// current placement), else runScanChange.
Result<ScanState> computeScanChange(const CommandRecord& record, const Document& document,
                                    const ScanObject& scan, std::string& message);

/// The scan work of a record on a copy of a scan's state, reading no document, so that it can run
/// on any thread: repair_scan (repairScan) and scan_regions (segmenting, showing, hiding and clearing
/// regions). `label` names
/// the scan in messages. Work that runs past `limit` fails with a message. Other commands:
/// "<name> isn't scan work.".
Result<ScanState> runScanChange(const CommandRecord& record, ScanState start, const std::string& label,
                                std::string& message,
                                std::chrono::nanoseconds limit = geometry::kKernelStepLimit);

/// Whether a change is worth computing in the background: every repair_scan, and scan_regions
/// unless it only clears, or only shows or hides, the regions.
bool isHeavyScanChange(const CommandRecord& record);

/// Remembers a background computation for the command that will run `record`: the one cache
/// entry is replaced. Only weak references to the starting mesh and regions are kept, so a result
/// is never taken for another mesh that happens to live at the same address.
void rememberScanChange(const CommandRecord& record, const ScanState& start, Result<ScanState> result,
                        std::string message);

}  // namespace cad
