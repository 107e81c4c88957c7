// The scan forms that turn a scan into model data or compare it with the model: the Deviation
// form (a body against a scan), the Extract form (planes, cylinders, cones and spheres grown from
// clicked triangles) and the Section/Outline Sketch form. Each builds the record an MCP client
// would send.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include <TopoDS_Shape.hxx>
#include <gp_Ax3.hxx>

#include "app/scan_workspace/scan_form_parts.h"
#include "app/scan_workspace/scan_forms.h"
#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/document/document_object.h"
#include "core/scan/fit.h"

namespace cad {
class Document;
}

namespace cad::scan {
struct Segmentation;
}

namespace cad::ui {

class FeatureForm;
class FormCard;

/// The Deviation form: a new analysis of the current scan for an empty `name`, else an edit of
/// the analysis of that name (nothing opens when there is none). Its record runs after the form
/// has closed, through `window.runDeviationStep`.
void openDeviationForm(FormCard& card, const ScanFormWindow& window, const std::string& name);
/// The Deviation form's record: add_deviation {scan, body, tolerance, range} for a new analysis,
/// edit_deviation {deviation, body, tolerance, range} for the analysis `edited`. An edit keeps the
/// analysis' own scan: another one in the scan field fails.
Result<CommandRecord> buildDeviationRecord(const Document& document, const FeatureForm& form,
                                           const std::string& edited);

/// The Extract form's last grown region and fit, and what they were computed from.
struct ExtractGrown {
    /// The seeds' scan and indices, the kind, the tolerance and the angle as given (exactly);
    /// empty at first.
    std::string key;
    /// The mesh and regions grown on: a repair or new regions make another object, so the result
    /// is computed again although the key reads the same.
    std::weak_ptr<const scan::Mesh> mesh;
    std::weak_ptr<const scan::Segmentation> regions;
    /// The scan the result belongs to; empty when none was found.
    std::string scan;
    /// The grown region: ascending triangle indices of the scan's mesh, each once.
    std::vector<std::uint32_t> triangles;
    /// The fitted primitive in the scan's own coordinates; empty when there is none.
    std::optional<scan::Fit> fit;
    /// Why there is no result; empty when there is one.
    std::string error;
    /// How many times growing and fitting ran.
    std::uint64_t computations = 0;
};

/// What the Extract form last showed, so that a refresh with nothing changed shows it again as it
/// is: the growth it came from (its `computations` count), the scan and where the scan stood.
struct ExtractShown {
    std::uint64_t computation = 0;
    ObjectId scan = 0;
    scan::RigidTransform placement;
    /// The placed fit's shape; null when there was no fit.
    TopoDS_Shape shape;
};

/// What one opening of the Extract form keeps between its callbacks.
struct ExtractCaches {
    ScanCache scan;
    ExtractGrown grown;
    ExtractShown shown;
};

/// The scan and the seed triangles the form's "where" picks name.
struct ClickedTriangles {
    /// The scan of the first triangle pick; empty when no pick names a triangle.
    std::string scan;
    /// The indices of the picks on that scan, in pick order, repeats kept.
    std::vector<std::uint32_t> seeds;
};

/// The Extract form for "plane", "cylinder", "cone" or "sphere" (another text: plane): the clicked
/// triangles grow into the region of that shape, highlighted on the scan with the fitted shape
/// shown over it; OK runs extract_scan.
void openFitForm(FormCard& card, const QString& kind);
/// The triangle picks of "where": the first one's scan, then the indices on that scan.
ClickedTriangles clickedTriangles(const FeatureForm& form);
/// The region grown from the clicked triangles and its fit for the form's values, computed only
/// when those values, the scan's mesh or its regions changed since the last call.
const ExtractGrown& growAndFit(ExtractCaches& caches, const Document& document, const FeatureForm& form);
/// The extract_scan record: scan, kind, "triangle" for one click or "triangles" ("; "-joined, in
/// click order) for several, "tolerance" above 0 and "angle" away from 20 degrees; fails with the
/// growth's or the fit's text.
Result<CommandRecord> buildExtractRecord(ExtractCaches& caches, const Document& document,
                                         const FeatureForm& form);

/// The Section Sketch form (or with `outline` the Outline Sketch form) on the current scan: the
/// raw cut, or the outline on the plane, shown as wires; the sketch is made after the form has
/// closed, through `window.runSketchFromScan`.
void openSectionSketchForm(FormCard& card, const ScanFormWindow& window, bool outline);
/// The plane the form's "plane" pick gives (an origin, reference or fitted plane, or a flat face),
/// moved along its normal by the "offset" field where the form has one; nothing without a pick or
/// for a pick that gives no plane.
std::optional<gp_Ax3> pickedPlane(const Document& document, const FeatureForm& form);
/// The section_scan (outline_scan) record: scan, plane, then offset, tolerance, arcs and snap only
/// where they differ from 0, 0, on and on. A section along a flat face of the scan, within the
/// cache's default tolerance, fails with the warning that says how far to move off it.
Result<CommandRecord> buildScanSketchRecord(const Document& document, ScanCache& cache,
                                            const FeatureForm& form, bool outline);

}  // namespace cad::ui
