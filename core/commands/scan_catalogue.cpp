// The descriptions and parameter lists of the scan commands, and the argument-name check their
// factories run behind.
#include "core/commands/scan_catalogue.h"

#include <cmath>
#include <string_view>
#include <variant>

#include "core/base/text_utils.h"
#include "core/base/units.h"

#include "core/scan/deviation_commands.h"
#include "core/scan/extract_scan.h"
#include "core/scan/import_scan.h"
#include "core/scan/scan_add_command.h"
#include "core/scan/scan_arguments.h"
#include "core/scan/scan_change_command.h"
#include "core/scan/scan_to_body.h"
#include "core/scan/scan_to_sketch.h"

namespace cad {
namespace {

ParamSpec scanParam()
{
    return objectParam("scan", true, "The scan, e.g. \"Scan1\".", "object");
}

ParamSpec wholeNumberParam(std::string name, std::string description)
{
    return {std::move(name), ParamKind::Integer, false, std::move(description)};
}

void addScanEntry(CommandRegistry& registry, std::string name, std::string description,
                  CommandFactory factory, std::vector<ParamSpec> params)
{
    CommandFactory checked = checkScanCommandArguments(params, std::move(factory));
    registry.add(std::move(name), std::move(description), std::move(checked), std::move(params));
}

void registerImportScan(CommandRegistry& registry)
{
    addScanEntry(
        registry, "import_scan",
        "Bring in a 3D scan for scan-to-CAD work (the Scan workspace): a mesh (STL, OBJ, PLY) or a point "
        "cloud (PLY without faces, or XYZ/ASC/TXT/CSV: a point a line). It's kept in the project as "
        "reference, not as a body: fit planes and axes to it, align it, cut sections into sketches, and "
        "compare the model against it.",
        makeImportScanCommand,
        {textParam("path", true, "The scan file.", {}),
         textParam("unit", false, "What its numbers are in (default mm).", {"mm", "cm", "m", "in", "ft"}),
         textParam("name", false, "Its ID (default ScanN).", {})});
}

Result<std::unique_ptr<Command>> makeScanChangeCommand(const CommandRecord& record)
{
    return std::unique_ptr<Command>(std::make_unique<ScanChangeCommand>(record));
}

/// The factory of a command that adds the object `builder` makes.
CommandFactory addingWith(ScanObjectBuilder builder)
{
    return [builder = std::move(builder)](const CommandRecord& record) -> Result<std::unique_ptr<Command>> {
        return std::unique_ptr<Command>(std::make_unique<ScanAddCommand>(record, builder));
    };
}

void registerRepairScan(CommandRegistry& registry)
{
    addScanEntry(
        registry, "repair_scan",
        "Clean up a scan's mesh: clean (defects, loose bits and facing), small_pieces (bits under 'share' % "
        "of the "
        "largest), defects (empty and repeated triangles, overloaded edges), fill_holes (holes up to 'size' "
        "mm across; "
        "0 any), smooth ('iterations', 'strength' 0-100; doesn't shrink), decimate (to 'share' % or "
        "'triangles'; a "
        "cloud is thinned), fix_normals, flip_normals, outliers (a cloud's stray points), refine (edges "
        "split until "
        "none is longer than 'size'), mesh (a point cloud made a mesh, its detail 'size' mm, 0 from the "
        "points' "
        "spacing). Clears its regions.",
        makeScanChangeCommand,
        {scanParam(),
         textParam("operation", true, "What to do.",
                   {"clean", "small_pieces", "defects", "fill_holes", "smooth", "decimate", "refine", "mesh",
                    "fix_normals", "flip_normals", "outliers"}),
         numberParam(
             "share", false,
             "clean/small_pieces: keep pieces at least this % of the largest (default 5); decimate: % of the "
             "triangles to keep (default 50)."),
         lengthParam("size", false,
                     "fill_holes: the largest hole to fill, across (0: all); refine: the longest edge to "
                     "leave; mesh: "
                     "the detail (0: automatic)."),
         textParam("holes", false,
                   "fill_holes: just these holes, by number (as the scan's open edges are found, from 0), "
                   "\"0; 3\".",
                   {}),
         boolParam("flat", false,
                   "fill_holes: cap each hole with one flat face in its plane, openings inside it in that "
                   "plane left "
                   "as holes (an open bottom closed round its through-holes)."),
         numberParam("iterations", false, "smooth: passes (default 3)."),
         numberParam("strength", false, "smooth: 0-100 (default 50)."),
         numberParam("triangles", false, "decimate: how many triangles to keep (instead of share).")});
}

void registerScanToBody(CommandRegistry& registry)
{
    addScanEntry(
        registry, "scan_to_body",
        "Make a body from a scan's triangles (where it is now): a solid when the scan is closed, else a "
        "surface. For scans up to 150,000 triangles: reduce bigger ones first. Planar areas become single "
        "faces.",
        addingWith(makeBodyFromScan), {scanParam(), textParam("name", false, "The body's ID.", {})});
}

void registerScanRegions(CommandRegistry& registry)
{
    addScanEntry(
        registry, "scan_regions",
        "Divide a scan into regions, each fitted as a plane, cylinder, cone or sphere, or left freeform "
        "(Auto "
        "Regions); they color it. Higher sensitivity (0-100, default 50) finds smaller regions. show=false "
        "hides the colors; clear=true removes them.",
        makeScanChangeCommand,
        {scanParam(), numberParam("sensitivity", false, "0-100 (default 50)."),
         boolParam("show", false, "Color the scan by region."),
         boolParam("clear", false, "Remove the regions.")});
}

void registerExtractScan(CommandRegistry& registry)
{
    addScanEntry(
        registry, "extract_scan",
        "Extract a plane, cylinder, cone or sphere from part of a scan (fitted to its points), as reference "
        "geometry "
        "that follows the scan: a plane takes sketches and works as a plane anywhere; a cylinder's or cone's "
        "axis works "
        "as an axis (revolve, patterns, alignment); a sphere's center as a point. Where: a 'region' of "
        "scan_regions, or "
        "a 'triangle' or 'point' (\"x y z\") it grows from while the surface stays within 'tolerance' "
        "(automatic from "
        "the scan's noise).",
        addingWith(extractScan),
        {scanParam(), textParam("kind", true, "The shape.", {"plane", "cylinder", "cone", "sphere"}),
         wholeNumberParam("region", "A region number (scan_regions)."),
         wholeNumberParam("triangle", "A triangle of the scan to grow from."),
         textParam("triangles", false, "Several triangles to grow from, \"12; 345\" (one surface in pieces).",
                   {}),
         textParam("point", false, "A point on the scan to grow from, \"x y z\" in the model.", {}),
         lengthParam("tolerance", false, "How far the surface may stray (default: from the scan's noise)."),
         numberParam("angle", false, "Degrees the surface may turn from the fit (default 20)."),
         textParam("name", false, "Its ID (default ExtractN).", {})});
}

void registerAlignScan(CommandRegistry& registry)
{
    addScanEntry(
        registry, "align_scan",
        "Move a scan into the model's axes from its own features (extracted shapes, planes, faces): the "
        "primary plane "
        "or axis onto 'primary_to' (XY, XZ, YZ or X, Y, Z), the secondary direction turned onto "
        "'secondary_to' (X, Y, "
        "Z), and the origin where the references pin it (a plane through it, an axis along it, a point at "
        "it; "
        "'origin' adds one). Fits and sketches on them move with it. reset=true puts it back where it came "
        "in.",
        makeScanChangeCommand,
        {scanParam(), textParam("primary", false, "A plane or axis, e.g. \"Extract1\".", {}),
         textParam("primary_to", false, "Where it goes (default XY for a plane, Z for an axis).",
                   {"XY", "XZ", "YZ", "X", "Y", "Z"}),
         boolParam("flip", false, "Turn it over (the primary faces the other way)."),
         boolParam(
             "rest", false,
             "Then move it along the primary's direction until its lowest point touches the primary's plane "
             "(for a scan open at the bottom)."),
         textParam("secondary", false, "A plane or axis giving a direction.", {}),
         textParam("secondary_to", false, "The axis it turns onto.", {"X", "Y", "Z"}),
         boolParam("flip_secondary", false, "The secondary the other way round."),
         textParam("origin", false, "A point, axis or plane to bring to the origin.", {}),
         boolParam("reset", false, "Undo all alignment.")});
}

void registerMoveScan(CommandRegistry& registry)
{
    addScanEntry(
        registry, "move_scan",
        "Move and turn a scan by hand: degrees about the model's X, Y then Z axes (about the origin), then "
        "along x, y, z.",
        makeScanChangeCommand,
        {scanParam(), numberParam("rotate_x", false, "Degrees."), numberParam("rotate_y", false, "Degrees."),
         numberParam("rotate_z", false, "Degrees."), lengthParam("x", false, ""), lengthParam("y", false, ""),
         lengthParam("z", false, "")});
}

void registerSectionScan(CommandRegistry& registry)
{
    addScanEntry(
        registry, "section_scan",
        "Cut a scan with a plane and sketch the cut as lines and arcs fitted to it (within 'tolerance', "
        "automatic from the scan's noise), joined where they meet; level and upright lines are made so "
        "(snap). The sketch is then an ordinary one: constrain, dimension and extrude or revolve it.",
        addingWith(scanToSketch),
        {scanParam(),
         textParam("plane", true,
                   "The plane to cut along: \"XY\", a fitted plane, a reference plane or a flat face.", {}),
         lengthParam("offset", false, "Moves the cut along the plane's normal."),
         lengthParam("tolerance", false, "How closely the lines and arcs follow the cut."),
         boolParam("arcs", false, "Fit arcs as well as lines (default true)."),
         boolParam("snap", false, "Level and upright lines made exact (default true)."),
         textParam("name", false, "The sketch's ID.", {})});
}

void registerOutlineScan(CommandRegistry& registry)
{
    addScanEntry(
        registry, "outline_scan",
        "Sketch a scan's outline as seen straight along a plane's normal (its shadow on the plane: the outer "
        "edge and the holes through it), as lines and arcs fitted within 'tolerance' and joined where they "
        "meet. For flat parts: a plate, a gasket, a laser-cut piece.",
        addingWith(scanToSketch),
        {scanParam(),
         textParam("plane", true,
                   "The plane to sketch on: \"XY\", a fitted plane, a reference plane or a flat face.", {}),
         lengthParam("tolerance", false, "How closely the lines and arcs follow the outline."),
         boolParam("arcs", false, "Fit arcs as well as lines (default true)."),
         boolParam("snap", false, "Level and upright lines made exact (default true)."),
         textParam("name", false, "The sketch's ID.", {})});
}

void registerAddDeviation(CommandRegistry& registry)
{
    addScanEntry(
        registry, "add_deviation",
        "Compare a body with a scan: the scan colored by how far each point is from the body (green within "
        "tolerance, warm where the scan stands out from the model, cool where it falls short), with the "
        "numbers. It updates as the body changes; hide it with set_visibility.",
        addingWith(makeDeviation),
        {scanParam(), objectParam("body", true, "The body to compare.", "body"),
         lengthParam("tolerance", false, "Within this is green (default 0.1 mm)."),
         lengthParam("range", false, "The colors' full scale (default automatic)."),
         textParam("name", false, "Its ID.", {})});
}

void registerEditDeviation(CommandRegistry& registry)
{
    addScanEntry(registry, "edit_deviation", "Change a deviation analysis (only the arguments given change).",
                 makeEditDeviationCommand,
                 {objectParam("deviation", true, "e.g. \"Deviation1\".", "object"),
                  lengthParam("tolerance", false, ""), lengthParam("range", false, ""),
                  objectParam("body", false, "", "body")});
}

}  // namespace

Result<void> checkScanArgumentTypes(const CommandRecord& record, const std::vector<ParamSpec>& params)
{
    for (const ParamSpec& param : params) {
        const CommandValue* value = record.find(param.name);
        if (value == nullptr) continue;
        const auto* text = std::get_if<std::string>(value);
        // A number written with parameter names is read by the command itself, where the
        // document's parameters are in reach.
        if (text != nullptr && units::referencesParameters(*text)) continue;
        const std::string subject = text::excerpt(record.name) + ": '" + text::excerpt(param.name) + "'";
        std::string message;
        switch (param.kind) {
            case ParamKind::Text:
                // Words from a list keep the command's own message, which names them.
                if (param.allowed.empty() && text == nullptr) return Error{subject + " must be text."};
                break;
            case ParamKind::Length:
                if (!readOptionalLength(record, param.name, message) && !message.empty())
                    return Error{message};
                break;
            case ParamKind::Number:
                if (!readOptionalNumber(record, param.name, message) && !message.empty())
                    return Error{message};
                break;
            case ParamKind::Integer: {
                const std::optional<double> number = readOptionalNumber(record, param.name, message);
                if (!number || !std::isfinite(*number) || std::floor(*number) != *number) {
                    return Error{subject + " must be a whole number."};
                }
                break;
            }
            default:
                break;
        }
    }
    return {};
}

CommandFactory checkScanCommandArguments(std::vector<ParamSpec> params, CommandFactory factory)
{
    return [params = std::move(params),
            factory = std::move(factory)](const CommandRecord& record) -> Result<std::unique_ptr<Command>> {
        std::vector<std::string_view> allowed;
        allowed.reserve(params.size());
        for (const ParamSpec& param : params) allowed.push_back(param.name);
        if (Result<void> names = checkArgumentNames(record, allowed); !names) return Error{names.error()};
        if (Result<void> typed = checkScanArgumentTypes(record, params); !typed) return Error{typed.error()};
        return factory(record);
    };
}

// The entries go in this order with no condition; each placeholder comment stands for an entry
// whose command does not exist yet, and is replaced by the one call that adds it.
void registerScanCommands(CommandRegistry& registry)
{
    registerImportScan(registry);

    registerRepairScan(registry);

    registerScanRegions(registry);

    registerExtractScan(registry);

    registerAlignScan(registry);

    registerMoveScan(registry);

    registerSectionScan(registry);

    registerScanToBody(registry);

    registerOutlineScan(registry);

    registerAddDeviation(registry);

    registerEditDeviation(registry);
}

}  // namespace cad
