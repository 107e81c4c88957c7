// The hole feature kind: holes of one kind and size drilled square to a sketch's plane at its
// points (or circle centres) into the body, and the cosmetic threads of its tapped holes. Its
// settings as the feature's parameters, its row of the kind registry, and the placements and
// markings found from its parameters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/document/param_feature.h"
#include "core/features/hole_cutting.h"
#include "core/features/hole_spec.h"
#include "core/features/param_feature_kinds.h"

namespace cad {

class Document;

/// A thread the view draws as a marking instead of modelling it. Millimetres.
struct CosmeticThread {
    /// Where the marking starts on the thread's axis.
    gp_Pnt start;
    /// Along the axis, into the material.
    gp_Dir direction;
    double radius = 0.0;
    double length = 0.0;
    /// The thread's size as text ("M6").
    std::string label;
};

/// The kind word of hole features.
inline constexpr const char* kHoleKind = "Hole";

/// A hole feature's parameters: every setting under the key project files give it ("sketch",
/// "points", "flip", "kind", "size", "fit", "diameter", "depth", "through", "tipAngle",
/// "counterboreDiameter", "counterboreDepth", "countersinkDiameter", "countersinkAngle",
/// "threadLength", "modeled"), the expressions under "expressions" by the same keys.
Json holeParamsJson(const HoleSpec& spec);

/// The settings the parameters hold; an absent or mistyped value reads as HoleSpec's default.
HoleSpec holeSpecOf(const Json& params);

/// A new feature of kind "Hole" with these settings.
std::unique_ptr<ParamFeature> makeHoleFeature(std::string name, const HoleSpec& spec);

/// Whether the object is a feature of kind "Hole".
const ParamFeature* asHoleFeature(const DocumentObject* object);

/// Appends the row of kind "Hole" (label "Hole"): it reads its sketch, and its build cuts the
/// holes into the body so far, or says why they can't be.
void registerHoleKind(std::vector<ParamFeatureKind>& kinds);

/// One placement per drilled point or circle, in the sketch's entity order: the listed ones, else
/// every drawn point, else every drawn circle; drilling against the sketch's normal unless
/// flipped. Fails when the sketch is gone, a listed name is no point or circle, or nothing is
/// found.
Result<std::vector<HolePlacement>> holePlacements(const Document& document, const HoleSpec& spec);

/// One marking per hole of a tapped hole feature whose thread is not modelled, from the
/// counterbore floor (or the sketch plane) to the thread's end; empty otherwise, and when the
/// settings or the sketch no longer resolve.
std::vector<CosmeticThread> holeCosmeticThreads(const Document& document, const ParamFeature& feature);

}  // namespace cad
