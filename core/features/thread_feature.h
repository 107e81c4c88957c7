// The thread feature kind: a standard thread on one round face of a body, inside a hole or outside
// a shaft, drawn as a marking (cosmetic) or cut as a helical groove (modelled). Its settings as the
// feature's parameters, its row of the kind registry, where a thread sits on a body and the
// marking of a cosmetic one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/document/keyed_expressions.h"
#include "core/document/named_shape.h"
#include "core/document/param_feature.h"
#include "core/features/hole_feature.h"
#include "core/features/param_feature_kinds.h"
#include "core/features/thread_table.h"

namespace cad {

class Document;

/// A thread feature's settings: a plain record, copied by value.
struct ThreadSpec {
    /// The face's element name in the body ("Face3", "Extrude1.side.Circle1").
    std::string face;
    /// A thread designation; empty: the standard size nearest the face's diameter.
    std::string size;
    /// From the open end, mm; 0 or more than the face: the whole face.
    double length = 0.0;
    /// Cut a real thread instead of drawing a marking.
    bool modeled = false;
    /// The expression that drives the length, under "length".
    KeyedExpressions expressions{};

    bool operator==(const ThreadSpec&) const = default;
};

/// Where a thread sits on a body. Millimetres.
struct ResolvedThread {
    /// On the face's axis, at the face's open end.
    gp_Pnt start;
    /// Along the axis, from the open end into the face.
    gp_Dir direction;
    double length = 0.0;
    /// The face's radius.
    double radius = 0.0;
    /// Inside a hole (true) or on a shaft (false).
    bool internal = false;
    geometry::ThreadSize size;
};

/// The kind word of thread features.
inline constexpr const char* kThreadKind = "Thread";

/// A thread feature's parameters: every setting under the key project files give it ("face",
/// "size", "length", "modeled"), the expressions under "expressions" by the same keys.
Json threadParamsJson(const ThreadSpec& spec);

/// The settings the parameters hold; an absent or mistyped value reads as ThreadSpec's default.
ThreadSpec threadSpecOf(const Json& params);

/// A new feature of kind "Thread" with these settings.
std::unique_ptr<ParamFeature> makeThreadFeature(std::string name, const ThreadSpec& spec);

/// Whether the object is a feature of kind "Thread".
const ParamFeature* asThreadFeature(const DocumentObject* object);

/// Appends the row of kind "Thread" (label "Thread"): it reads nothing but the body so far (the
/// face is found in it), and its build leaves that body as it is for a cosmetic thread and cuts
/// the groove for a modelled one, or says why the thread can't be.
void registerThreadKind(std::vector<ParamFeatureKind>& kinds);

/// The thread on the named face of `body`: inside or outside by the material just within and
/// just beyond the face's radius at mid-length; the open end by the material beyond the face's
/// ends on its axis; the size as given or the standard one nearest the diameter.
Result<ResolvedThread> resolveThread(const geometry::NamedShape& body, const ThreadSpec& spec);

/// The marking of a cosmetic thread feature that built without error: on its body's current shape,
/// or where its face was just before this feature when a later feature changed it. Empty for a
/// modelled thread and when the face can't be found.
std::vector<CosmeticThread> threadCosmeticThreads(const Document& document, const ParamFeature& feature);

}  // namespace cad
