// The rows of the feature specification table, with every text their tools and forms show.
#include <string>

#include "core/modelling_commands/feature_specs.h"

namespace cad {
namespace {

using K = ParamKind;

constexpr const char* kProfileText =
    "The profile, separated by ';': sketches (all their closed regions), single regions "
    "(\"Sketch1/Region(Arc1+Line1+Line2)\", named by the curves round them) or flat faces "
    "(\"Body1/Extrude1.end\").";
constexpr const char* kFeaturesText =
    "The features to repeat, separated by ';' (extrudes, revolves, sweeps, lofts, holes), e.g. \"Extrude2; "
    "Hole1\". None: the whole body.";
constexpr const char* kBendTableText =
    "Optional: the shop's bend figures, a row each: \"angle, inside radius, value\" (or \"angle, value\" for "
    "any radius), in degrees and mm, rows on lines or between semicolons (\"90, 2, 3.4; 45, 2, 1.1\"); '#' "
    "starts a comment. Between angles it interpolates; bends it doesn't cover use the K-factor.";

// The rows name only the fields that differ from their defaults; GCC 12 would warn about every
// designated initializer that leaves out a member with a default.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

std::vector<FeatureSpec> makeFeatureSpecs()
{
    return {
        {
            .command = "revolve",
            .type = "Revolve",
            .description =
                "Turn a sketch's closed regions about an axis (a sketch line, an edge, or X/Y/Z) into a "
                "solid: a new body, or join / cut / intersect a body. 360 degrees makes a full turn.",
            .params =
                {
                    {.name = "sketch",
                     .kind = K::Text,
                     .reference = true,
                     .list = true,
                     .required = true,
                     .description = kProfileText,
                     .label = "Profile"},
                    {.name = "axis",
                     .kind = K::Text,
                     .reference = true,
                     .required = true,
                     .description = "The axis: \"Sketch1/Line3\" (e.g. a construction centerline), an edge "
                                    "(\"Body1/Edge(...)\") or X, Y, Z.",
                     .label = "Axis"},
                    {.name = "angle",
                     .kind = K::Angle,
                     .description = "Degrees (default 360); negative turns the other way.",
                     .label = "Angle",
                     .defaultValue = 360.0},
                    {.name = "symmetric",
                     .kind = K::Boolean,
                     .description = "Split the angle evenly on both sides of the sketch.",
                     .label = "Both sides"},
                },
            .makesBody = true,
            .icon = "revolve",
        },
        {
            .command = "sweep",
            .type = "Sweep",
            .description = "Sweep a sketch's closed regions along a path (connected edges or sketch curves) "
                           "into a solid. Put the profile at the path's start, across it.",
            .params =
                {
                    {.name = "sketch",
                     .kind = K::Text,
                     .reference = true,
                     .list = true,
                     .required = true,
                     .description = kProfileText,
                     .label = "Profile"},
                    {.name = "path",
                     .kind = K::Text,
                     .reference = true,
                     .list = true,
                     .required = true,
                     .description = "The path's curves, separated by ';' (in any order), e.g. "
                                    "\"Sketch2/Line1; Sketch2/Arc1\".",
                     .label = "Path"},
                    {.name = "follow",
                     .kind = K::Boolean,
                     .description =
                         "The profile turns with the path (default true); false keeps its orientation.",
                     .label = "Turn with the path",
                     .defaultOn = true},
                },
            .makesBody = true,
            .icon = "sweep",
        },
        {
            .command = "loft",
            .type = "Loft",
            .description = "A solid blending through sections in order: sketches with one closed region "
                           "each, single regions (\"Sketch1/Region(...)\"), faces, or a point at either end. "
                           "Holes are carried through when every section has the same number.",
            .params =
                {
                    {.name = "sections",
                     .kind = K::Text,
                     .reference = true,
                     .list = true,
                     .required = true,
                     .description = "The sections, separated by ';', e.g. \"Sketch1; Sketch2; Sketch3\".",
                     .label = "Sections"},
                    {.name = "ruled",
                     .kind = K::Boolean,
                     .description = "Straight between sections instead of smooth.",
                     .label = "Straight sides"},
                },
            .makesBody = true,
            .icon = "loft",
        },
        {
            .command = "sheet_flange",
            .type = "SheetFlange",
            .description =
                "Start a sheet metal part, setting its rules (thickness, bend radius, K-factor): a closed "
                "sketch makes a flat plate the thickness; an open profile of lines (an L, a U, a hat) makes "
                "a bent part, each corner a bend, the lines one face of the sheet and the thickness to their "
                "left or right, `width` along the sketch's normal.",
            .params =
                {
                    {.name = "sketch",
                     .kind = K::Text,
                     .reference = true,
                     .list = true,
                     .required = true,
                     .description = std::string(kProfileText) + " An open profile: the sketch, picked whole.",
                     .label = "Profile"},
                    {.name = "thickness",
                     .kind = K::Length,
                     .description = "The sheet's thickness (default 1.5 mm).",
                     .label = "Thickness",
                     .defaultValue = 1.5},
                    {.name = "bend_radius",
                     .kind = K::Length,
                     .description = "Inner bend radius (0: the thickness).",
                     .label = "Bend radius"},
                    {.name = "k_factor",
                     .kind = K::Number,
                     .description = "Where the neutral layer is, as a share of the thickness from the "
                                    "inside: sets how long bends are when flat. Leave it out to use the "
                                    "body's material's (0.44 without one).",
                     .label = "K-factor",
                     .defaultValue = 0.44},
                    {.name = "width",
                     .kind = K::Length,
                     .description = "Open profiles: how far the flange runs along the sketch's normal.",
                     .label = "Width",
                     .defaultValue = 50.0},
                    {.name = "bend_table",
                     .kind = K::Text,
                     .description = kBendTableText,
                     .label = "Bend table"},
                    {.name = "bend_table_kind",
                     .kind = K::Text,
                     .description = "What the bend table's values are: deductions (default) or allowances.",
                     .choices = {"deduction", "allowance"},
                     .label = "Table gives"},
                    {.name = "side",
                     .kind = K::Text,
                     .description = "Open profiles: the thickness to the left (default) or right of the "
                                    "lines, walking them.",
                     .choices = {"left", "right"},
                     .label = "Thickness side"},
                    {.name = "symmetric",
                     .kind = K::Boolean,
                     .description = "Open profiles: half the width each way from the sketch.",
                     .label = "Both ways"},
                    {.name = "flip",
                     .kind = K::Boolean,
                     .description = "The thickness (plates) or width (profiles) the other way.",
                     .label = "Flip"},
                },
            .makesBody = true,
            .icon = "sheet-flange",
        },
        {
            .command = "edge_flange",
            .type = "EdgeFlange",
            .description = "Add a flange on a straight edge of a sheet metal part: a bend (the part's "
                           "radius) and a flat wall `length` past it, the edge's full length, bent toward "
                           "the side of the face the edge is on (flip: the other way).",
            .params =
                {
                    {.name = "edge",
                     .kind = K::Text,
                     .reference = true,
                     .required = true,
                     .description = "A straight edge along the sheet's outside, e.g. "
                                    "\"Body1/Edge(Flange1.end, Flange1.side.Line3)\".",
                     .label = "Edge"},
                    {.name = "angle",
                     .kind = K::Angle,
                     .description = "How far it bends (default 90).",
                     .label = "Angle",
                     .defaultValue = 90.0},
                    {.name = "length",
                     .kind = K::Length,
                     .description = "The flat wall past the bend (default 20 mm).",
                     .label = "Length",
                     .defaultValue = 20.0},
                    {.name = "bend_radius",
                     .kind = K::Length,
                     .description = "Inner bend radius (0: the part's).",
                     .label = "Bend radius"},
                    {.name = "flip",
                     .kind = K::Boolean,
                     .description = "Bend the other way.",
                     .label = "Flip"},
                    {.name = "offset_start",
                     .kind = K::Length,
                     .description = "Pull the flange in from the edge's start (as the edge runs).",
                     .label = "Offset 1"},
                    {.name = "offset_end",
                     .kind = K::Length,
                     .description = "Pull the flange in from the edge's end.",
                     .label = "Offset 2"},
                    {.name = "relief",
                     .kind = K::Text,
                     .description =
                         "At an end pulled in: a slot cut into the sheet beside the bend so it doesn't tear.",
                     .choices = {"rectangular", "round", "none"},
                     .label = "Relief"},
                    {.name = "relief_width",
                     .kind = K::Length,
                     .description = "The relief's width. Leave out for the material's: 1 to 2 thicknesses, "
                                    "wider for harder metals.",
                     .label = "Relief width"},
                    {.name = "relief_depth",
                     .kind = K::Length,
                     .description = "How far the relief goes into the sheet. Leave out for bend radius + "
                                    "thickness + half its width.",
                     .label = "Relief depth"},
                    {.name = "thickness",
                     .kind = K::Length,
                     .description =
                         "Only for a part that isn't sheet metal yet: the sheet's thickness (0: measured).",
                     .label = "Thickness"},
                },
            .makesBody = false,
            .icon = "edge-flange",
        },
        {
            .command = "unfold",
            .type = "Unfold",
            .description = "Unfold a sheet metal body in its history (its flat pattern): from here on it's "
                           "flat, the fixed face where it was and the rest laid in its plane. Features after "
                           "it work on the flat part (holes, cuts, chamfers on its corners) until a fold. "
                           "Usually made with open_flat_pattern.",
            .params =
                {
                    {.name = "face",
                     .kind = K::Text,
                     .reference = true,
                     .description = "The flat face that stays put (default: the largest).",
                     .label = "Fixed face"},
                },
            .makesBody = false,
            .icon = "flat-pattern",
        },
        {
            .command = "fold",
            .type = "Fold",
            .description =
                "Fold a body unfolded by the Unfold before it back up, carrying what was done to it flat "
                "onto the bent part. Open: left flat to work on (features made then go just before it).",
            .params =
                {
                    {.name = "open",
                     .kind = K::Boolean,
                     .description = "Leave it flat to work on.",
                     .label = "Open"},
                },
            .makesBody = false,
            .icon = "sheet-flange",
        },
        {
            .command = "split_body",
            .type = "SplitBody",
            .description = "Split a body with a plane or a face, keeping the piece nearest `keep` (default: "
                           "the largest). The others can become bodies of their own with split_piece. extend "
                           "(default true) grows the tool to cut right through.",
            .params =
                {
                    {.name = "tool",
                     .kind = K::Text,
                     .reference = true,
                     .required = true,
                     .description = "A plane (\"Plane1\", \"XY\") or a face (\"Body2/Extrude3.end\").",
                     .label = "Tool"},
                    {.name = "extend",
                     .kind = K::Boolean,
                     .description = "Grow the tool face over its whole surface first (default true).",
                     .label = "Extend",
                     .defaultOn = true},
                    {.name = "extend_by",
                     .kind = K::Length,
                     .description = "Instead, grow it only this far past its edges (0: all the way).",
                     .label = "Extend by"},
                    {.name = "keep",
                     .kind = K::Text,
                     .point = true,
                     .description = "\"x,y,z\" (mm): keep the piece whose centre is nearest.",
                     .label = "Keep near"},
                    {.name = "pieces",
                     .kind = K::Text,
                     .point = true,
                     .list = true,
                     .description = "Optional: \"x,y,z; x,y,z; ...\" (mm), where each wanted piece is, the "
                                    "kept one first. Every piece of the cut goes to the place it's nearest "
                                    "(pieces of one place are joined), so the split comes out as intended "
                                    "even when the grown tool crosses the body again.",
                     .label = "Pieces"},
                },
            .makesBody = false,
            .icon = "split",
        },
        {
            .command = "split_piece",
            .type = "SplitPiece",
            .description = "Make another piece of a split (split_body) into a body of its own: the piece "
                           "whose centre is nearest `at`.",
            .params =
                {
                    {.name = "source",
                     .kind = K::Text,
                     .required = true,
                     .description = "The split feature's ID, e.g. \"Split1\".",
                     .label = "Split"},
                    {.name = "source_body",
                     .kind = K::Text,
                     .objectType = "body",
                     .required = true,
                     .description = "The body that split is in.",
                     .label = "Split body"},
                    {.name = "at",
                     .kind = K::Text,
                     .point = true,
                     .description = "\"x,y,z\" (mm): the piece whose centre is nearest.",
                     .label = "Piece near"},
                },
            .makesBody = true,
            .icon = "split",
        },
        {
            .command = "combine",
            .type = "Combine",
            .description =
                "Join, cut or intersect a body (target) with other bodies (the tools). A cut can leave a "
                "clearance round the tools. Without keep, hide the tools afterwards: they're used up.",
            .params =
                {
                    {.name = "target",
                     .kind = K::Text,
                     .objectType = "body",
                     .description = "The body that changes.",
                     .label = "Body"},
                    {.name = "tools",
                     .kind = K::Text,
                     .reference = true,
                     .list = true,
                     .required = true,
                     .description = "The other bodies, separated by ';'.",
                     .label = "Tools"},
                    {.name = "operation",
                     .kind = K::Text,
                     .description = "join (default), cut or intersect.",
                     .choices = {"join", "cut", "intersect"},
                     .label = "Operation"},
                    {.name = "clearance",
                     .kind = K::Length,
                     .description = "Cut: room left round the tools' sides (radial: a pin's hole this much "
                                    "bigger all round).",
                     .label = "Radial clearance"},
                    {.name = "axial_clearance",
                     .kind = K::Length,
                     .description = "Cut: room left at the tools' ends, along their axis (default: the "
                                    "radial clearance).",
                     .label = "Axial clearance"},
                    {.name = "axis",
                     .kind = K::Text,
                     .reference = true,
                     .description = "Cut: the direction 'axial' means (default: the tool's own, e.g. a pin's "
                                    "cylinder; else Z).",
                     .label = "Axis"},
                    {.name = "keep",
                     .kind = K::Boolean,
                     .description = "Keep the tool bodies.",
                     .label = "Keep tools"},
                },
            .makesBody = false,
            .icon = "combine",
        },
        {
            .command = "mirror_body",
            .type = "MirrorBody",
            .description = "A body mirrored across a plane, as a new body that follows the original (or "
                           "joined/cut into a target). The source can be a body or a placed component "
                           "(\"Component1:1\"), for an opposite-hand copy.",
            .params =
                {
                    {.name = "source",
                     .kind = K::Text,
                     .required = true,
                     .description =
                         "The body (\"Body1\") or component instance (\"Component1:1\") to mirror.",
                     .label = "Body"},
                    {.name = "plane",
                     .kind = K::Text,
                     .reference = true,
                     .required = true,
                     .description = "The mirror plane: XY/XZ/YZ, a reference plane or a flat face.",
                     .label = "Plane"},
                },
            .makesBody = true,
            .icon = "mirror3d",
        },
        {
            .command = "delete_faces",
            .type = "DeleteFaces",
            .description = "Delete faces from a body, the faces around them growing or shrinking to close "
                           "the gap (taking a fillet, a boss or a pocket back off).",
            .params =
                {
                    {.name = "faces",
                     .kind = K::Text,
                     .reference = true,
                     .list = true,
                     .required = true,
                     .description = "Faces of the body, separated by ';'.",
                     .label = "Faces"},
                },
            .makesBody = false,
            .icon = "delete-face",
        },
        {
            .command = "frozen",
            .type = "Frozen",
            .description = "Replace a body's shape with a fixed one (OCCT BRep text): a step brought in from "
                           "another program that couldn't be rebuilt here, as that program made it. Changes "
                           "earlier in the history don't reach past it.",
            .params =
                {
                    {.name = "brep",
                     .kind = K::Text,
                     .required = true,
                     .description = "The shape, as BRep text.",
                     .label = "Shape"},
                    {.name = "note", .kind = K::Text, .description = "Where it came from.", .label = "Note"},
                },
            .makesBody = false,
            .icon = "",
        },
        {
            .command = "frozen_body",
            .type = "FrozenBody",
            .description = "A new body with a fixed shape (OCCT BRep text), as frozen but new.",
            .params =
                {
                    {.name = "brep",
                     .kind = K::Text,
                     .required = true,
                     .description = "The shape, as BRep text.",
                     .label = "Shape"},
                    {.name = "note", .kind = K::Text, .description = "Where it came from.", .label = "Note"},
                },
            .makesBody = true,
            .icon = "",
        },
        {
            .command = "sheet_rules",
            .type = "SheetRules",
            .description =
                "Make a body sheet metal without changing its shape (a plate made by extruding, an imported "
                "part): give it rules for edge flanges and its flat pattern. Thickness 0 is measured; bend "
                "radius 0 is the thickness; leave out k_factor to use the body's material's.",
            .params =
                {
                    {.name = "thickness",
                     .kind = K::Length,
                     .description = "The sheet's thickness (0: measured).",
                     .label = "Thickness"},
                    {.name = "bend_radius",
                     .kind = K::Length,
                     .description = "Inner bend radius (0: the thickness).",
                     .label = "Bend radius"},
                    {.name = "k_factor",
                     .kind = K::Number,
                     .description = "Leave out to use the material's (0.44 without one).",
                     .label = "K-factor",
                     .defaultValue = 0.44},
                    {.name = "bend_table",
                     .kind = K::Text,
                     .description = kBendTableText,
                     .label = "Bend table"},
                    {.name = "bend_table_kind",
                     .kind = K::Text,
                     .description = "What the bend table's values are: deductions (default) or allowances.",
                     .choices = {"deduction", "allowance"},
                     .label = "Table gives"},
                },
            .makesBody = false,
            .icon = "sheet-rules",
        },
        {
            .command = "hem",
            .type = "Hem",
            .description =
                "Fold a straight edge of a sheet metal part right back over the sheet: a hem, `length` long, "
                "`gap` off the sheet (0: closed, as tight as it folds). Flip folds it under instead.",
            .params =
                {
                    {.name = "edge",
                     .kind = K::Text,
                     .reference = true,
                     .required = true,
                     .description = "A straight edge along the sheet's outside.",
                     .label = "Edge"},
                    {.name = "length",
                     .kind = K::Length,
                     .description = "The folded-back part, past the fold (default 10 mm).",
                     .label = "Length",
                     .defaultValue = 10.0},
                    {.name = "gap",
                     .kind = K::Length,
                     .description = "Between the hem and the sheet (0: closed).",
                     .label = "Gap"},
                    {.name = "flip",
                     .kind = K::Boolean,
                     .description = "Fold it under instead of over.",
                     .label = "Flip"},
                    {.name = "offset_start",
                     .kind = K::Length,
                     .description = "Pull the hem in from the edge's start.",
                     .label = "Offset 1"},
                    {.name = "offset_end",
                     .kind = K::Length,
                     .description = "Pull the hem in from the edge's end.",
                     .label = "Offset 2"},
                    {.name = "relief",
                     .kind = K::Text,
                     .description = "At an end pulled in: a slot so the fold doesn't tear the sheet.",
                     .choices = {"rectangular", "round", "none"},
                     .label = "Relief"},
                    {.name = "relief_width",
                     .kind = K::Length,
                     .description = "The relief's width. Leave out for the material's.",
                     .label = "Relief width"},
                    {.name = "relief_depth",
                     .kind = K::Length,
                     .description = "How far the relief goes into the sheet. Leave out for the fold's radius "
                                    "+ thickness + half its width.",
                     .label = "Relief depth"},
                    {.name = "thickness",
                     .kind = K::Length,
                     .description =
                         "Only for a part that isn't sheet metal yet: the sheet's thickness (0: measured).",
                     .label = "Thickness"},
                },
            .makesBody = false,
            .icon = "hem",
        },
        {
            .command = "pattern_rectangular",
            .type = "RectangularPattern",
            .description = "Repeat features (or the whole body) in a row, or a grid with a second direction.",
            .params =
                {
                    {.name = "features",
                     .kind = K::Text,
                     .reference = true,
                     .list = true,
                     .description = kFeaturesText,
                     .label = "Features"},
                    {.name = "direction",
                     .kind = K::Text,
                     .reference = true,
                     .required = true,
                     .description = "Along a line: an edge, a sketch line or X/Y/Z.",
                     .label = "Direction"},
                    {.name = "count",
                     .kind = K::Integer,
                     .description = "Copies along it, the original included (default 2).",
                     .label = "Count",
                     .defaultValue = 3.0},
                    {.name = "spacing",
                     .kind = K::Length,
                     .description = "Between copies (negative: the other way).",
                     .label = "Spacing",
                     .defaultValue = 10.0},
                    {.name = "direction2",
                     .kind = K::Text,
                     .reference = true,
                     .description = "A second direction, for a grid.",
                     .label = "Direction 2"},
                    {.name = "count2",
                     .kind = K::Integer,
                     .description = "Copies along the second direction (default 1).",
                     .label = "Count 2",
                     .defaultValue = 1.0},
                    {.name = "spacing2",
                     .kind = K::Length,
                     .description = "Between copies along the second direction.",
                     .label = "Spacing 2",
                     .defaultValue = 10.0},
                },
            .makesBody = false,
            .icon = "pattern-rect",
        },
        {
            .command = "pattern_circular",
            .type = "CircularPattern",
            .description = "Repeat features (or the whole body) around an axis.",
            .params =
                {
                    {.name = "features",
                     .kind = K::Text,
                     .reference = true,
                     .list = true,
                     .description = kFeaturesText,
                     .label = "Features"},
                    {.name = "axis",
                     .kind = K::Text,
                     .reference = true,
                     .required = true,
                     .description = "The axis: an edge, a cylinder's axis edge, a sketch line or X/Y/Z.",
                     .label = "Axis"},
                    {.name = "count",
                     .kind = K::Integer,
                     .description = "Copies, the original included (default 2).",
                     .label = "Count",
                     .defaultValue = 6.0},
                    {.name = "angle",
                     .kind = K::Angle,
                     .description = "Spread over this many degrees (default 360, evenly all the way round).",
                     .label = "Angle",
                     .defaultValue = 360.0},
                },
            .makesBody = false,
            .icon = "pattern-circ",
        },
        {
            .command = "pattern_path",
            .type = "PathPattern",
            .description = "Repeat features (or the whole body) along a path of connected curves.",
            .params =
                {
                    {.name = "features",
                     .kind = K::Text,
                     .reference = true,
                     .list = true,
                     .description = kFeaturesText,
                     .label = "Features"},
                    {.name = "path",
                     .kind = K::Text,
                     .reference = true,
                     .list = true,
                     .required = true,
                     .description = "The path's curves, separated by ';'.",
                     .label = "Path"},
                    {.name = "count",
                     .kind = K::Integer,
                     .description = "Copies, the original included (default 2).",
                     .label = "Count",
                     .defaultValue = 5.0},
                    {.name = "spacing",
                     .kind = K::Length,
                     .description = "Between copies along the path (0: spread over the whole path).",
                     .label = "Spacing"},
                    {.name = "follow",
                     .kind = K::Boolean,
                     .description = "Copies turn with the path (default true).",
                     .label = "Turn with the path",
                     .defaultOn = true},
                },
            .makesBody = false,
            .icon = "pattern-path",
        },
        {
            .command = "mirror_features",
            .type = "Mirror",
            .description = "Mirror features (or the whole body) across a plane or flat face (sketch "
                           "geometry: use mirror).",
            .params =
                {
                    {.name = "features",
                     .kind = K::Text,
                     .reference = true,
                     .list = true,
                     .description = kFeaturesText,
                     .label = "Features"},
                    {.name = "plane",
                     .kind = K::Text,
                     .reference = true,
                     .required = true,
                     .description = "The mirror plane: XY/XZ/YZ, a reference plane or a flat face.",
                     .label = "Plane"},
                },
            .makesBody = false,
            .icon = "mirror3d",
        },

    };
}

#pragma GCC diagnostic pop

}  // namespace

const std::vector<FeatureSpec>& featureSpecs()
{
    static const std::vector<FeatureSpec> specs = [] {
        std::vector<FeatureSpec> rows = makeFeatureSpecs();
        for (FeatureSpec& row : makeOwnToolFeatureSpecs()) {
            rows.push_back(std::move(row));
        }
        return rows;
    }();
    return specs;
}

}  // namespace cad
