// The base of a body's feature history steps: each feature builds the body state after it from
// the state before it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/document/document_object.h"
#include "core/document/named_shape.h"

namespace cad {

class Document;

/// A feature's name memories by naming step ("profile", "combine"...).
using NameMemories = std::map<std::string, geometry::NameMemory, std::less<>>;

/// One step of a body's history. The document records its last build failure in `error`.
class FeatureObject : public DocumentObject {
public:
    explicit FeatureObject(std::string name) : DocumentObject(std::move(name)) {}

    /// Names of the objects the feature reads (sketches, tool bodies...); its own body may be among them.
    virtual std::vector<std::string> inputs() const = 0;
    /// The body state after this feature, built from `before`, or the failure text.
    virtual Result<geometry::NamedShape> build(const Document& document,
                                               const geometry::NamedShape& before) const = 0;

    /// The last build's failure text; empty after a success or when the feature was skipped.
    /// Without one, why the feature's inputs could not be read the last time they were asked
    /// for (the feature then drops out of change propagation).
    const std::string& error() const { return error_.empty() ? inputsError_ : error_; }
    void setError(std::string error) { error_ = std::move(error); }
    /// The last build's failure text alone, without the reading of the inputs.
    const std::string& buildError() const { return error_; }
    /// Records why `inputs` failed the last time it was asked (empty: it answered); const
    /// because dependencies are read from a const document.
    void setInputsError(std::string error) const { inputsError_ = std::move(error); }
    /// What the last build left out while still succeeding ("Copy 3 is missing: ..."); empty when
    /// it made everything it was asked for. Const because builds run on a const document.
    const std::string& note() const { return note_; }
    void setNote(std::string note) const { note_ = std::move(note); }
    /// A suppressed feature is left out of its body's rebuild.
    bool suppressed() const { return suppressed_; }
    void setSuppressed(bool suppressed) { suppressed_ = suppressed; }

    /// The memory of one naming step of this feature's builds (see geometry::NameMemory): a
    /// builder hands it to the `reset` or the boolean step that names its faces, so a rebuild
    /// keeps each name on its face. Created empty on first use. Const like `build`: the memories
    /// are the builds' own record, not a setting. The document puts them back as they were when
    /// a build fails, and the command stack when a command fails or is undone or redone; a
    /// project file that keeps them makes an opened document name as before it was saved.
    geometry::NameMemory& nameMemory(std::string_view step) const;
    /// This feature's memories as a source for geometry builders; valid while the feature lives.
    geometry::NameMemorySource nameMemorySource() const
    {
        return [this](std::string_view step) { return &nameMemory(step); };
    }
    /// The memories of every naming step, shared: taking them is cheap, and the next build
    /// copies them before it changes them. Null while the feature has none.
    std::shared_ptr<NameMemories> sharedNameMemories() const { return nameMemories_; }
    /// Puts back memories taken by sharedNameMemories (null: none).
    void restoreNameMemories(std::shared_ptr<NameMemories> memories) const
    {
        nameMemories_ = std::move(memories);
    }

private:
    std::string error_;
    mutable std::string inputsError_;
    mutable std::string note_;
    bool suppressed_ = false;
    /// Never changed while anyone else shares it.
    mutable std::shared_ptr<NameMemories> nameMemories_;
};

inline geometry::NameMemory& FeatureObject::nameMemory(std::string_view step) const
{
    if (nameMemories_ == nullptr) {
        nameMemories_ = std::make_shared<NameMemories>();
    } else if (nameMemories_.use_count() > 1) {
        nameMemories_ = std::make_shared<NameMemories>(*nameMemories_);
    }
    const auto found = nameMemories_->find(step);
    if (found != nameMemories_->end()) return found->second;
    return nameMemories_->emplace(std::string(step), geometry::NameMemory{}).first->second;
}

/// The name memories of every feature of a document at one moment, by object id; shared, so
/// taking it costs a pointer per feature.
struct NameMemoryState {
    std::vector<std::pair<ObjectId, std::shared_ptr<NameMemories>>> features;
};

/// The name memories of the document's features now.
NameMemoryState nameMemoryState(const Document& document);
/// Gives each feature of the document that `state` lists the memories it had then; the others
/// keep theirs (a feature an undo or redo is about to put back or take out keeps its own).
void restoreNameMemoryState(const Document& document, const NameMemoryState& state);

}  // namespace cad
