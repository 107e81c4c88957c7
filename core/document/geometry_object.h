// A solid body: the shape it starts from, its feature history by name, and its current state.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/document/document_object.h"
#include "core/document/named_shape.h"

namespace cad {

/// What a body's rebuild leaves, taken whole instead of running the features (a project file keeps
/// it beside the history it was built from).
struct BuiltBody {
    /// What one feature's run left on it.
    struct Outcome {
        std::string feature;
        /// FeatureObject::buildError after the run.
        std::string error;
        /// FeatureObject::note after the run.
        std::string note;
    };
    geometry::NamedShape shape;
    /// One per feature of the body, in history order.
    std::vector<Outcome> features;
};

/// A body with a feature history, rebuilt by the document from its features in order.
class GeometryObject : public DocumentObject {
public:
    /// A body starting from `baseShape` (null for a body made by features alone); its state is
    /// the base shape with faces named after the body ("Body1.top", "Body1.face"...).
    explicit GeometryObject(std::string name, TopoDS_Shape baseShape = {});

    std::string_view typeName() const override { return "Body"; }

    /// The imported or primitive solid the body starts from; null when there is none.
    const TopoDS_Shape& baseShape() const { return baseShape_; }
    bool hasBaseShape() const { return !baseShape_.IsNull(); }
    /// The base shape with its element names: the state before the first feature.
    geometry::NamedShape baseState() const;
    /// The current state: the shape after the last rebuild and its element names.
    const geometry::NamedShape& shape() const { return shape_; }
    void setShape(geometry::NamedShape shape) { shape_ = std::move(shape); }
    /// Names of the body's features in history order.
    const std::vector<std::string>& features() const { return features_; }
    void setFeatures(std::vector<std::string> features) { features_ = std::move(features); }

    /// Runs the features in history order on the base shape, using the document's cached states
    /// where an appended or removed last feature allows. Fails with the first failure's text
    /// ("Extrude2: <why>", "Feature 'Extrude2' is missing."); the body then keeps the state
    /// after the last feature that succeeded.
    Result<void> rebuild(Document& document);
    /// The same rebuild when only the feature `firstChanged` and the features after it may have
    /// changed since the body's last successful rebuild: the features before it are not run
    /// again, and it is built on the state it was built on then. Falls back to `rebuild` when
    /// that rebuild is not the body's current state, or the features before the changed one
    /// are not the ones it ran.
    Result<void> rebuildFrom(Document& document, std::string_view firstChanged);

private:
    /// Takes the offered result in place of running the features when it names exactly the
    /// body's features; false (and nothing changed) otherwise.
    bool takeBuilt(Document& document, BuiltBody built, std::vector<std::string>& active,
                   Result<void>& result);
    /// Runs features_ from index `from` on `state`, the state before it, and records the outcome;
    /// `active` is the active list of the whole history.
    Result<void> runFeatures(Document& document, std::size_t from, geometry::NamedShape state,
                             std::vector<std::string> active);
    /// What a run with deferred checks changed that a second run must find as it was.
    struct RunBackup;
    /// One run of runFeatures. With `backup`, checks are deferred to the calling thread's
    /// innermost scope, the feature results it replaces that a redo might not write again go
    /// into `backup`, and the run stops (no value) once a check is found failed.
    std::optional<Result<void>> runFeatureList(Document& document, std::size_t from,
                                               geometry::NamedShape state, std::vector<std::string> active,
                                               RunBackup* backup);

    TopoDS_Shape baseShape_;
    /// The base shape's element names, made once: neither the name nor the base shape changes.
    geometry::ElementNames baseNames_;
    geometry::NamedShape shape_;
    std::vector<std::string> features_;
};

}  // namespace cad
