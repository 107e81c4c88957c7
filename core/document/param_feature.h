// A feature whose kind is data: a kind word and a JSON object of parameters. What each kind reads
// and builds comes from the feature kind registry (core/features/param_feature_kinds.h), where
// `inputs` and `build` are defined.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "core/base/json.h"
#include "core/document/feature_object.h"

namespace cad {

class Document;

/// A feature of kind "Combine", "PatternBody", "Fold", "Revolve"... with its parameter JSON.
class ParamFeature : public FeatureObject {
public:
    ParamFeature(std::string name, std::string kind, Json params)
        : FeatureObject(std::move(name)), kind_(std::move(kind)), params_(std::move(params))
    {
    }

    /// The kind text; stored in project files under "type".
    std::string_view typeName() const override { return kind_; }
    const std::string& kind() const { return kind_; }
    /// The parameters (lengths in millimetres, angles in degrees), with their "expressions" member.
    const Json& params() const { return params_; }
    /// Replaces the parameters whole; neither rebuilds nor notifies.
    void setParams(Json params) { params_ = std::move(params); }

    /// The objects the parameters refer to, by the kind's row; none for a kind without a row.
    std::vector<std::string> inputs() const override;
    /// The body after the feature, by the kind's row and the "operation" parameter; what
    /// prepareTool or prepareResult handed over when it fits `before`.
    Result<geometry::NamedShape> build(const Document& document,
                                       const geometry::NamedShape& before) const override;

    /// For a kind whose row combines a tool by the operation: hands the next build a tool its
    /// kind made beforehand from these parameters under this feature's name, on the document as it
    /// is now, with `memories` as the naming steps' memories after that run (each begun empty).
    /// The next build takes it instead of making the tool again when it builds on the very body
    /// state `basis` (same shape, location and orientation; null for a new body) and none of
    /// those steps' own memories has named yet; any build drops it.
    void prepareTool(geometry::NamedShape tool, TopoDS_Shape basis, NameMemories memories) const;
    /// Hands the next build the body state this feature made before from the body state `basis`,
    /// for a redo: the next build on that very state answers it as it is, without building; any
    /// build drops it.
    void prepareResult(geometry::NamedShape result, TopoDS_Shape basis) const;
    /// Drops what prepareTool or prepareResult handed over and no build took.
    void dropPrepared() const
    {
        preparedTool_.reset();
        preparedResult_.reset();
    }

private:
    struct PreparedTool {
        geometry::NamedShape tool;
        TopoDS_Shape basis;
        NameMemories memories;
    };
    struct PreparedResult {
        geometry::NamedShape result;
        TopoDS_Shape basis;
    };
    /// The tool handed by prepareTool when it fits `before`, its memories then taken over.
    std::optional<geometry::NamedShape> takePreparedTool(const geometry::NamedShape& before) const;

    std::string kind_;
    Json params_;
    mutable std::optional<PreparedTool> preparedTool_;
    mutable std::optional<PreparedResult> preparedResult_;
};

/// The object as a feature of kind `kind`; null when it is none (or null).
const ParamFeature* asFeatureOfKind(const DocumentObject* object, std::string_view kind);

/// The one feature of kind `kind` that `text` designates, as Document::findAs finds one of a
/// class; null for none.
ParamFeature* findFeatureOfKind(Document& document, std::string_view text, std::string_view kind);

}  // namespace cad
