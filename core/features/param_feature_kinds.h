// The kinds of parametric feature: one row per kind word with the functions that name what its
// parameters refer to and build it, the registry of all rows, the build entry point that combines
// a kind's tool with the body by the feature's "operation", and the readers every kind shares.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/document/feature_object.h"
#include "core/document/named_shape.h"

namespace cad {

class Document;

/// The objects a kind's parameters refer to, by name.
using FeatureKindInputs = std::vector<std::string> (*)(const Json& params);
/// A kind's build: the document (read only), the parameters, the body so far (a null shape when
/// the feature starts the body), the feature's own name, which its face names begin with, and the
/// feature's name memories, which its naming steps hand to `reset` (empty outside a feature).
using FeatureKindBuild = Result<geometry::NamedShape> (*)(const Document& document, const Json& params,
                                                          const geometry::NamedShape& before,
                                                          const std::string& featureName,
                                                          const geometry::NameMemorySource& memories);

/// One row of the kind registry.
struct ParamFeatureKind {
    /// The kind word stored as the feature's type ("Revolve"); compared exactly.
    std::string type;
    /// The base word of generated feature names ("Revolve" gives Revolve1, Revolve2...).
    std::string label;
    FeatureKindInputs dependencies = nullptr;
    FeatureKindBuild build = nullptr;
    /// Set: `build` makes a tool that the feature's "operation" combines with the body. Clear:
    /// `build` gives the whole body after the feature.
    bool combineByOperation = false;
};

/// Every kind, in registration order; built on the first call, never changed afterwards.
const std::vector<ParamFeatureKind>& paramFeatureKinds();

/// A fresh sequence filled by the registrars in their fixed order. A registrar that throws leaves
/// nothing half-built: the exception passes on and the rows made so far are dropped.
std::vector<ParamFeatureKind> makeParamFeatureKinds();

/// The row whose type equals `type` exactly (letter case counts), or null: the registered rows
/// first, then the ones added by addFeatureKind.
const ParamFeatureKind* findFeatureKind(std::string_view type);

/// Adds a row after the registered ones, for a kind declared outside the built-in lists (see
/// declareFeatureKind). Rows found before stay where they are. Call it before other threads look
/// kinds up. False, adding nothing, when the row has no type or build, or its type is taken.
bool addFeatureKind(ParamFeatureKind kind);

/// The body after a feature of kind `type` with these parameters: the kind's build, then (for a
/// kind that makes a tool) a new body, or the tool joined to, cut from or intersected with
/// `before`. A stored value of the wrong JSON type fails with the JSON library's text. The
/// memories keep face names on their faces across rebuilds ("combine" names the boolean step).
Result<geometry::NamedShape> buildParamFeature(const Document& document, std::string_view type,
                                               const Json& params, const geometry::NamedShape& before,
                                               const std::string& featureName,
                                               const geometry::NameMemorySource& memories = {});

/// The tool of a feature of kind `type` alone, as its build makes it before the operation combines
/// it, each naming step using (and first creating empty) its memory in `memories`: the trial build
/// that ParamFeature::prepareTool hands over. Fails as buildParamFeature does, and for a kind
/// that does not combine by the operation.
Result<geometry::NamedShape> buildFeatureTool(const Document& document, std::string_view type,
                                              const Json& params, const geometry::NamedShape& before,
                                              const std::string& featureName, NameMemories& memories);

/// The text under `key`; empty when absent or not a text.
std::string jsonText(const Json& params, std::string_view key);

/// The number under `key` into `value` when there is one; absent or mistyped values leave it.
void readParamValue(const Json& params, std::string_view key, double& value);
/// The flag under `key` into `value` when there is one.
void readParamValue(const Json& params, std::string_view key, bool& value);
/// The text under `key` into `value` when there is one.
void readParamValue(const Json& params, std::string_view key, std::string& value);

/// The reference texts under `key`: an array's texts in order (other items skipped), or a text
/// split at the ";" outside parentheses (items trimmed, empty ones dropped); empty otherwise.
std::vector<std::string> jsonReferenceList(const Json& params, std::string_view key);

}  // namespace cad
