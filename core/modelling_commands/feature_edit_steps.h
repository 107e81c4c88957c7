// The steps the hole and thread commands share: the command base that keeps its record, adding a
// new feature to a body's history and taking it out and in again for undo and redo, and
// replacing a feature's settings with a rebuild that is taken back when it fails.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/command.h"
#include "core/commands/command_record.h"
#include "core/document/document_object.h"
#include "core/document/result.h"

namespace cad {

class Document;
class FeatureObject;
class GeometryObject;
class HoleFeature;
class ThreadFeature;
struct HoleSpec;
struct ThreadSpec;

/// A command that creates or edits one feature, described by the record it was made from (as
/// rewritten with the names a first creation resolved).
class FeatureEditCommand : public Command {
public:
    explicit FeatureEditCommand(CommandRecord record) : record_(std::move(record)) {}

    CommandRecord record() const override { return record_; }

protected:
    CommandRecord record_;
};

/// Whether the record holds an argument of exactly that name.
bool hasArgument(const CommandRecord& record, std::string_view name);

/// The text of a text argument; the empty text when it is absent or not a text.
std::string textArgument(const CommandRecord& record, std::string_view name);

/// A length argument in millimetres into `field` when the record holds it (a text naming
/// parameters is evaluated now); the length reader's message when it can't be read.
Result<void> readLengthField(const CommandRecord& record, std::string_view name, double& field);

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

/// Gives the feature new settings and rebuilds its body; `previous` receives the settings it
/// had. A failed rebuild puts everything back; the message is the feature's own, as for
/// addFeatureToBody. "Edited <name>."
CommandResult editHoleFeature(Document& document, HoleFeature& feature, HoleSpec spec,
                              std::optional<HoleSpec>& previous);
CommandResult editThreadFeature(Document& document, ThreadFeature& feature, ThreadSpec spec,
                                std::optional<ThreadSpec>& previous);

/// Undo of an edit: the feature (found by its name) gets `previous` back, when there is one,
/// and its body is rebuilt.
void undoHoleEdit(Document& document, const std::string& featureName,
                  const std::optional<HoleSpec>& previous);
void undoThreadEdit(Document& document, const std::string& featureName,
                    const std::optional<ThreadSpec>& previous);

}  // namespace cad
