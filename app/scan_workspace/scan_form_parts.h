// What the scan forms share: the field in which the scan is picked, reading and presetting it,
// number fields, a mesh's adjacency and default fit tolerance kept while a form is open, a scan
// placement as a kernel transformation and the shown scans put back where they are stored, and
// the accept of the heavy forms that runs their record once the form has closed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QString>

#include <gp_Trsf.hxx>

#include "app/forms/feature_form.h"
#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/scan/mesh.h"
#include "core/scan/scan_object.h"

class QObject;

namespace cad {
class Document;
}

namespace cad::rendering {
class Viewport;
}

namespace cad::scan {
class Adjacency;
}

namespace cad::ui {

class DocumentPresenter;

/// The "scan" field: one pick of a scan triangle, stored as the scan's name.
FeatureForm::Field scanPickField();

/// The scan a form works on: the first pick of its "scan" field, a triangle reference reduced to
/// its object's name; empty without a pick.
std::string formScanName(const FeatureForm& form);

/// The scan object the form's "scan" field names (exact name, then the document's lenient match);
/// null when it names none.
const ScanObject* formScan(const Document& document, const FeatureForm& form);

/// The set-up of a form with a scan field: picks `name` into "scan" unless it is empty, then makes
/// no pick field active.
std::function<void(FeatureForm&)> presetScanField(std::string name);

/// A plain number field.
FeatureForm::Field numberField(const QString& key, const QString& label, double value,
                               const QString& tooltip = {}, const QString& section = {});

/// A mesh's adjacency and default fit tolerance, computed once per mesh object while a form that
/// holds the cache is open. GUI thread only.
struct ScanCache {
    /// The mesh the other members belong to; null at first.
    std::shared_ptr<const scan::Mesh> mesh;
    std::shared_ptr<scan::Adjacency> built;
    /// max(0.05 x typical spacing, 3 x noise level), mm; 0 at first.
    double tolerance = 0.0;

    /// The adjacency of `meshNow`, built when it is not the very mesh held (compared by identity);
    /// the tolerance follows.
    std::shared_ptr<scan::Adjacency> adjacency(const std::shared_ptr<const scan::Mesh>& meshNow);
};

/// The placement as a kernel transformation: rotation rows and translation (mm); the identity for
/// a matrix the kernel refuses.
gp_Trsf rigidToTrsf(const scan::RigidTransform& placement);

/// Fixed-point text without the process locale (0.5 with 3 decimals gives "0.500").
using scan::formatFixed;

/// Shows the scan's presentation at `placement` (the document keeps its own); nothing when the
/// scan is not shown.
void showScanAt(DocumentPresenter* presenter, rendering::Viewport* viewport, const ScanObject& scan,
                const scan::RigidTransform& placement);

/// Every shown scan back at its stored placement, and the view repainted.
void restoreScanPlacements(const Document& document, DocumentPresenter* presenter,
                           rendering::Viewport* viewport);

/// The accept of a form whose record runs after the form has closed: builds the record with
/// `command`; when it builds, queues `step` with a copy of it on the next turn of the event loop
/// (dropped when `context` is gone) and answers true, so the card closes; else false.
std::function<bool(const FeatureForm&)> deferredAccept(
    QObject* context, std::function<Result<CommandRecord>(const FeatureForm&)> command,
    std::function<void(const CommandRecord&)> step);

}  // namespace cad::ui
