// The kinds of parametric feature that work on whole bodies: split, piece of a split, combine,
// delete faces, frozen step, frozen body and mirrored body; their registrar, the objects their
// parameters refer to, their builds, and the split's point readers and piece listing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/document/named_shape.h"
#include "core/features/param_feature_kinds.h"

namespace cad {

class Document;
class GeometryObject;

/// Appends the SplitBody, SplitPiece, Combine, DeleteFaces, Frozen, FrozenBody and MirrorBody rows,
/// in that order.
void registerBodyOperationKinds(std::vector<ParamFeatureKind>& kinds);

/// The object the split's "tool" names (none for a datum).
std::vector<std::string> splitBodyDependencies(const Json& params);
/// "source" then "source_body", each when not empty, as written.
std::vector<std::string> splitPieceDependencies(const Json& params);
/// The "tools" items as written, then the object of "axis" (none for a datum).
std::vector<std::string> combineDependencies(const Json& params);
/// The objects of "source" and "plane" (each once, datums left out).
std::vector<std::string> mirrorBodyDependencies(const Json& params);

/// Whether `body` is made from `source`: one of its features reads `source`, or reads a body
/// made from it, through any chain of bodies. A feature of `source` that used such a body would
/// change what the body is made from every time it ran, so the two would never settle. Sketches
/// and datums on the way only place things and are not followed.
bool madeFromBody(const Document& document, const GeometryObject& body, const GeometryObject& source);

/// Split parameters: "tool" (a plane or face reference), "extend" (default true: grow the tool
/// across the body), "extend_by" (mm; greater than 0: grow only this far past its edges), "keep"
/// (a point text: keep the piece nearest it), "pieces" (a point list: where each wanted piece is,
/// the kept one first). The kept piece, or the pieces nearest the first place joined.
Result<geometry::NamedShape> buildSplitBody(const Document& document, const Json& params,
                                            const geometry::NamedShape& before,
                                            const std::string& featureName,
                                            const geometry::NameMemorySource& memories);
/// Piece parameters: "source" (the split feature), "source_body" (its body; only an input), "at"
/// (a point text). The piece of the split's input nearest "at" (the largest without one).
Result<geometry::NamedShape> buildSplitPiece(const Document& document, const Json& params,
                                             const geometry::NamedShape& before,
                                             const std::string& featureName,
                                             const geometry::NameMemorySource& memories);
/// Combine parameters: "tools" (body names), "operation" ("join" when absent, "cut" or
/// "intersect"), for a cut "clearance" and "axial_clearance" (mm) and "axis" (the direction the
/// axial clearance is measured along). The body with each tool combined in turn.
Result<geometry::NamedShape> buildCombine(const Document& document, const Json& params,
                                          const geometry::NamedShape& before, const std::string& featureName,
                                          const geometry::NameMemorySource& memories);
/// Delete-faces parameters: "faces" (face references of the feature's own body). The body with
/// those faces taken off and the gap closed.
Result<geometry::NamedShape> buildDeleteFaces(const Document& document, const Json& params,
                                              const geometry::NamedShape& before,
                                              const std::string& featureName,
                                              const geometry::NameMemorySource& memories);
/// Frozen parameters: "brep" (the shape as the kernel's B-rep text), "note" (not read). The stored
/// shape with its faces named by side after the feature.
Result<geometry::NamedShape> buildFrozen(const Document& document, const Json& params,
                                         const geometry::NamedShape& before, const std::string& featureName,
                                         const geometry::NameMemorySource& memories);
/// Mirror parameters: "source" (a body, placed instance or other shape reference), "plane" (a
/// datum plane, plane object or flat face). The mirrored copy, its faces named after the feature.
Result<geometry::NamedShape> buildMirrorBody(const Document& document, const Json& params,
                                             const geometry::NamedShape& before,
                                             const std::string& featureName,
                                             const geometry::NameMemorySource& memories);

/// The face a split cuts with: a face as resolved, or a 2 mm square on a plane, centred on its origin.
Result<TopoDS_Shape> resolveSplitTool(const Document& document, const Json& params);

/// Three finite numbers (mm) separated by commas, semicolons or white space, and nothing after
/// them; none otherwise.
std::optional<gp_Pnt> pointFromText(std::string_view text);

/// A point text under `key`: three numbers (mm) separated by commas, semicolons or white space;
/// none when the key holds no text or three numbers cannot be read.
std::optional<gp_Pnt> jsonPoint(const Json& params, std::string_view key);
/// A ";"-separated list of point texts under `key`; items that give no point are skipped.
std::vector<gp_Pnt> jsonPointList(const Json& params, std::string_view key);

/// What a split keeps of `pieces` (never empty): with two or more `places` and `group` below their
/// count, every piece whose nearest place is the group-th, joined; else the piece nearest `point`;
/// else the piece with the largest bounding box.
Result<geometry::NamedShape> choosePieces(const std::vector<geometry::NamedShape>& pieces,
                                          const std::vector<gp_Pnt>& places, std::size_t group,
                                          const std::optional<gp_Pnt>& point,
                                          geometry::NameMemory* memory = nullptr);

/// One piece of a prospective split.
struct PieceInfo {
    double volume = 0.0;  ///< mm³
    gp_Pnt centre;        ///< centre of mass, mm
};

/// The pieces a split with these parameters makes of `body`, largest volume first.
Result<std::vector<PieceInfo>> splitPieces(const Document& document, const Json& params,
                                           const geometry::NamedShape& body);

}  // namespace cad
