// The keys of the features that keep their settings in a record of their own rather than in a
// generic parameter object: written after the object's common keys, read back into a new
// feature. Each kind has one writer and one reader.
#pragma once

#include <memory>
#include <string>

#include "core/base/json.h"
#include "core/document/param_feature.h"
#include "core/features/extrude_feature.h"
#include "core/features/fillet_feature.h"
#include "core/features/hole_feature.h"
#include "core/features/shell_feature.h"
#include "core/features/thread_feature.h"

namespace cad {

/// Appends an extrude's keys to `object`: "sketch", "distance", "operation", then "thickness" and
/// "thin_side" for a thin wall, "expressions" where its first entry falls, "extent" unless one
/// side, "distance2" for two sides. Throws a JsonWriteError naming "extrude <name>" and the key for
/// a number that is not finite.
void writeExtrudeJson(const ParamFeature& feature, Json& object);

/// A new extrude feature named `name` from the object's keys. Throws a JsonReadError under
/// "extrude <name>" at the first fault; a mistyped optional key raises the JSON library's type error.
std::unique_ptr<ParamFeature> extrudeFromJson(const Json& object, const std::string& name);

/// Appends a fillet's or chamfer's keys to `object`: "edges", the size ("radius" for a fillet,
/// "distance" for a chamfer), "expressions" when the size has one, and "tangent_chain": false only
/// when chaining is off. Throws a JsonWriteError naming "fillet <name>" or "chamfer <name>" and the
/// key for a size that is not finite.
void writeEdgeFeatureJson(const ParamFeature& feature, Json& object);

/// A new fillet named `name` from the object's keys: "edges", "radius", its expression,
/// "tangent_chain" (default true). Throws a JsonReadError under "fillet <name>" at the first
/// fault; a mistyped "tangent_chain" raises the JSON library's type error.
std::unique_ptr<ParamFeature> filletFromJson(const Json& object, const std::string& name);

/// The same for a chamfer, its size under "distance" and its messages under "chamfer <name>".
std::unique_ptr<ParamFeature> chamferFromJson(const Json& object, const std::string& name);

/// Appends a shell's keys to `object`: "faces", "thickness", "expressions" when the thickness has
/// one, and "outward": true only when the walls grow outward. Throws a JsonWriteError naming
/// "shell <name>" for a thickness that is not finite.
void writeShellJson(const ParamFeature& feature, Json& object);

/// A new shell named `name` from the object's keys: "faces", "thickness", "outward" (default
/// false), then the thickness's expression. Throws a JsonReadError under "shell <name>" at the
/// first fault; a mistyped "outward" raises the JSON library's type error.
std::unique_ptr<ParamFeature> shellFromJson(const Json& object, const std::string& name);

/// Appends the keys of a parametric feature whose kind keeps its settings as the object's own
/// keys (extrudes, shells, fillets, chamfers, holes, threads), by the writers here; false,
/// appending nothing, for the other kinds, whose parameters go under "params".
bool writeOwnKeysJson(const ParamFeature& feature, Json& object);

/// Appends a hole's keys to `object`: "sketch", "points" when listed, "flip" when set, "kind",
/// "size" and right after it "fit" when there is a size, else "diameter", "through" when set,
/// "depth" unless through, "tipAngle", the counterbore, countersink and thread sizes when above 0,
/// "modeled" when set. Lengths in mm, angles in degrees; no expressions. Throws a JsonWriteError
/// naming "hole <name>" and the key for a number that is not finite.
void writeHoleJson(const ParamFeature& feature, Json& object);

/// A new feature of kind "Hole" named `name` holding the settings as read (defaults for absent keys), after
/// checking that they resolve. Throws a JsonReadError under "hole <name>" at the first fault, the
/// resolution's message after "hole <name>: "; a mistyped optional key raises the JSON library's
/// type error.
std::unique_ptr<ParamFeature> holeFromJson(const Json& object, const std::string& name);

/// Appends a thread's keys to `object`: "face", "size" when given, "length" (mm) when above 0,
/// "modeled" when set. Throws a JsonWriteError naming "thread <name>" for a length that is not
/// finite.
void writeThreadJson(const ParamFeature& feature, Json& object);

/// A new feature of kind "Thread" named `name` from the object's keys: "face" (required), "size", "length",
/// "modeled". The size is resolved when the feature is built, not here. Throws a JsonReadError
/// under "thread <name>" for a missing or mistyped face; a mistyped optional key raises the JSON
/// library's type error.
std::unique_ptr<ParamFeature> threadFromJson(const Json& object, const std::string& name);

}  // namespace cad
