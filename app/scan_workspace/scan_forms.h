// The scan forms of the Scan workspace: repairing a scan in five modes, finding its regions,
// aligning it to the model's datums and moving it by typed amounts. Each builds the record an MCP
// client would send; repair and regions run it in the background once the form has closed.
#pragma once

#include <functional>
#include <string>

#include <QString>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/commands/command_stack.h"
#include "core/scan/mesh.h"

class QObject;

namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

class FeatureForm;
class FormCard;

/// What the scan forms ask of the window beyond the form card.
struct ScanFormWindow {
    /// The window: the steps after a deferred accept are bound to it.
    QObject* context = nullptr;
    rendering::Viewport* viewport = nullptr;
    /// The scan the form starts with; empty when there is none.
    std::function<std::string()> currentScanName;
    /// Runs a scan record, heavy ones in the background; the callback gets the command's result.
    std::function<void(const CommandRecord&, std::function<void(const CommandResult&)>)> runScanCommand;
    /// Checks the Show Regions action without triggering it.
    std::function<void()> checkShowRegions;
    /// The steps after the Deviation and the Section/Outline Sketch forms: each runs the record
    /// through the command stack under the wait cursor and shows what it must.
    std::function<void(const CommandRecord&)> runDeviationStep;
    std::function<void(const CommandRecord&)> runSketchFromScan;
};

/// The repair form in mode "clean", "fill_holes", "smooth", "mesh" or "decimate" (any other text
/// opens "decimate").
void openScanRepairForm(FormCard& card, const ScanFormWindow& window, const QString& mode);
/// The Auto Regions form.
void openRegionsForm(FormCard& card, const ScanFormWindow& window);
/// The Align form; the scan is shown in its aligned pose while the form is open.
void openAlignForm(FormCard& card, const ScanFormWindow& window);
/// The Move Scan form; the scan is shown moved while the form is open.
void openMoveScanForm(FormCard& card, const ScanFormWindow& window);

/// The align_scan record of the form's values: scan, primary, primary_to, then flip, rest,
/// secondary with its target and flip, and origin only when set.
CommandRecord buildAlignRecord(const FeatureForm& form);
/// The move_scan record of the form's values: scan, then each turn (degrees) and move (mm) that
/// is not 0.
CommandRecord buildMoveRecord(const FeatureForm& form);
/// The move the form describes, as move_scan builds it: turns about the fixed X, then Y, then Z
/// axes, then the shift. A value that is not a finite number fails with a text naming its field.
Result<scan::RigidTransform> moveOfForm(const FeatureForm& form);

}  // namespace cad::ui
