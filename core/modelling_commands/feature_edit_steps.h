// The steps the hole and thread commands share: the create-or-edit command base with its undo and
// redo, adding a new feature to a body's history and taking it out and in again, and replacing a
// feature's settings with a rebuild that is taken back when it fails.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/commands/command_record.h"
#include "core/document/document_object.h"

namespace cad {

class Document;
class FeatureObject;
class GeometryObject;
class ParamFeature;

/// A command that creates or edits one feature, described by the record it was made from (as
/// rewritten with the names a first creation resolved). Create: the first execute runs create(),
/// which adds the feature with addFeatureToBody; undo takes the feature out and keeps it, redo
/// puts the very same feature back. Edit: every execute runs edit(); undo runs undoEdit().
class FeatureEditCommand : public Command {
public:
    FeatureEditCommand(CommandRecord record, bool edit);
    ~FeatureEditCommand() override;

    CommandRecord record() const override { return record_; }
    /// A redo of a creation reports nothing; otherwise create()'s or edit()'s result.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

protected:
    virtual CommandResult create(Document& document) = 0;
    virtual CommandResult edit(Document& document) = 0;
    virtual void undoEdit(Document& document) = 0;

    /// The name a new feature takes: the record's "name" when given and free, else a unique
    /// name from `base` ("Hole" -> "Hole1"); stored in feature_. "An object named '<name>'
    /// already exists." when the given one is taken.
    Result<void> nameNewFeature(const Document& document, const std::string& base);

    CommandRecord record_;
    bool edit_ = false;
    std::string body_;
    std::string feature_;
    std::vector<std::string> previousFeatures_;
    std::unique_ptr<DocumentObject> keptFeature_;
};

/// What an edit factory checks after the argument names: a "feature" argument and at least one
/// other ("<command>: missing string argument 'feature'.", "<command>: nothing to change.").
Result<void> checkFeatureEditArguments(const CommandRecord& record);

/// Whether the record holds an argument of exactly that name.
bool hasArgument(const CommandRecord& record, std::string_view name);

/// The text of a text argument; the empty text when it is absent or not a text.
std::string textArgument(const CommandRecord& record, std::string_view name);

/// Hands the feature to the document and inserts it into the body's history before the rollback
/// marker; `previous` receives the body's list before. When the rebuild fails, the body, its
/// state and the document are as before, and the message is the new feature's own (or, when an
/// earlier feature fails, the rebuild's "<feature>: <why>").
Result<void> addFeatureToBody(Document& document, GeometryObject& body,
                              std::unique_ptr<FeatureObject> feature, std::vector<std::string>& previous);

/// Undo of addFeatureToBody: the body (found by its name) gets `previous` back and is rebuilt,
/// and the feature named exactly `featureName` goes out of the document into `kept`.
void removeAddedFeature(Document& document, const std::string& bodyName, const std::string& featureName,
                        const std::vector<std::string>& previous, std::unique_ptr<DocumentObject>& kept);

/// Redo of addFeatureToBody: the very same feature (name and ID) goes back into the document
/// and the body's history, and the body is rebuilt.
void restoreAddedFeature(Document& document, const std::string& bodyName,
                         const std::vector<std::string>& previous, std::unique_ptr<DocumentObject>& kept);

/// Gives the feature new settings (parameters) and rebuilds its body; `previous` receives the
/// ones it had. A failed rebuild puts everything back; the message is the feature's own, as for
/// addFeatureToBody. "Edited <name>."
CommandResult editParamFeature(Document& document, ParamFeature& feature, Json params,
                               std::optional<Json>& previous);

/// Undo of an edit: the feature (found by its name) gets `previous` back, when there is one,
/// and its body is rebuilt.
void undoParamEdit(Document& document, const std::string& featureName, const std::optional<Json>& previous);

}  // namespace cad
