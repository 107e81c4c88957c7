// The command of every generic feature tool: a create tool adds a parametric feature of its row's
// type (starting a new body or joining the history of an existing one); an edit tool changes only
// the given parameters of an existing feature of that type.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/commands/command.h"
#include "core/document/document_object.h"
#include "core/modelling_commands/feature_specs.h"

namespace cad {

/// One create or edit of a parametric feature. The first execute checks and builds; undo takes
/// back exactly what it did, keeping the objects it took out, and redo puts the very same objects
/// back without searching again. Every failure leaves the document as it was.
class FeatureCommand : public Command {
public:
    /// `params` as featureParamsFromRecord made them; `featureName` is the "name" argument of a
    /// create (may be empty) or the "feature" argument of an edit.
    FeatureCommand(CommandRecord record, const FeatureSpec* spec, Json params, std::string featureName,
                   bool isEdit);
    ~FeatureCommand() override;

    /// The record with its references in canonical form; after a create, the feature's name and
    /// the new body ("body") or the body it went into ("target") as they were settled.
    CommandRecord record() const override;
    /// Create: "Created <body> with <feature>." or "Added <feature> to <body>."; edit: "Changed
    /// <feature>."; a failed rebuild gives the rebuild's message.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    CommandResult executeEdit(Document& document);
    CommandResult executeCreate(Document& document);
    CommandResult startBody(Document& document, ObjectId featureId);
    CommandResult addToBody(Document& document, ObjectId featureId);
    void redoCreate(Document& document);
    void undoEdit(Document& document);
    void undoCreate(Document& document);

    CommandRecord record_;
    const FeatureSpec* spec_;
    Json params_;
    std::string featureName_;
    std::string targetBody_;
    std::string givenBody_;
    bool isEdit_;
    bool newBody_ = false;
    std::vector<std::string> savedFeatures_;
    std::optional<Json> oldParams_;
    /// The edited feature's entity pins before and after the edit: the references it gives are
    /// picked again, on the entities that bear their names now.
    EntityPins oldPins_;
    EntityPins newPins_;
    std::unique_ptr<DocumentObject> keptFeature_;
    std::unique_ptr<DocumentObject> keptBody_;
};

}  // namespace cad
