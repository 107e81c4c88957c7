// extrude: turns profiles (sketches, regions of sketches, flat faces) into a new body, or into a
// feature joined to or cut from an existing body.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/document/document_object.h"
#include "core/features/extrude_feature.h"

namespace cad {

class GeometryObject;

/// Adds one extrude feature: the first of a new body, or inserted into the target body's
/// history before the rollback marker. The first execute checks everything and test-builds the
/// extrusion; undo takes the feature (and a new body) out and keeps them, and redo puts the very
/// same objects back without checking again.
class ExtrudeCommand : public Command {
public:
    /// `params` without a normalised profile; `target`, `name` and `body` may be empty: the first
    /// execute fills in the default target, a free feature name and a free body name.
    ExtrudeCommand(ExtrudeParams params, std::string target, std::string name, std::string body);
    ~ExtrudeCommand() override;

    /// extrude with sketch, distance and operation always; thickness and thin_side for a thin
    /// wall; extent and distance2 when not one-sided; target, name and body when set.
    CommandRecord record() const override;
    /// "Created <body> with <name>." or "Added <name> to <target>."; every failure leaves the
    /// document as it was.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    CommandResult executeFirst(Document& document);
    CommandResult addToBody(Document& document, GeometryObject& body, ObjectId featureId);
    CommandResult startBody(Document& document, ObjectId featureId);
    void redo(Document& document);
    void redoInto(Document& document);
    /// Keeps the body's state as the feature's result on `basis` for redo, when it is that.
    void keepResult(const GeometryObject& body, const TopoDS_Shape& basis);
    bool makesNewBody() const { return params_.operation == FeatureOperation::NewBody; }

    struct Built {
        geometry::NamedShape result;
        TopoDS_Shape basis;
    };

    ExtrudeParams params_;
    std::string target_;
    std::string name_;
    std::string body_;
    std::vector<std::string> savedFeatures_;
    std::unique_ptr<DocumentObject> keptFeature_;
    std::unique_ptr<DocumentObject> keptBody_;
    /// What the first execute's build made and the body state it was made on.
    std::optional<Built> built_;
};

/// The factory of extrude: `sketch` and `distance` required; `operation`, `target`, `name`,
/// `body`, `thickness`, `thin_side`, `extent` and `distance2` optional. Messages begin with
/// "extrude: ".
Result<std::unique_ptr<Command>> makeExtrudeCommand(const CommandRecord& record);

}  // namespace cad
