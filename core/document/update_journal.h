// What objects computed before a command updated them: while a command runs, the first update of
// an object keeps how to give it back its earlier computed state, so that a command taken back
// after its time ran out restores those states instead of computing them all again.
#pragma once

#include <functional>
#include <unordered_map>

#include "core/document/document_object.h"

namespace cad {

/// The journal of the command running on this thread while it lives; journals nest, the inner one
/// keeping its own. Objects whose update is long (CAM operations) remember their state in it.
class UpdateJournal {
public:
    UpdateJournal();
    ~UpdateJournal();
    UpdateJournal(const UpdateJournal&) = delete;
    UpdateJournal& operator=(const UpdateJournal&) = delete;

    /// The journal of the command running on this thread, or null.
    static UpdateJournal* active();

    /// Keeps `restore` for the object unless one is kept for it already: call it before the
    /// object's update changes its computed state for the first time in the command.
    void remember(const DocumentObject& object, std::function<void(DocumentObject&)> restore);
    /// Whether a state is kept for the object.
    bool remembers(const DocumentObject& object) const { return kept_.contains(object.id()); }
    /// From now on `replay` gives objects their remembered states back.
    void startReplay() { replaying_ = true; }
    bool replaying() const { return replaying_; }
    /// While replaying: restores the object's remembered state and answers true; false when
    /// not replaying or nothing is remembered for it (it is then computed as usual).
    bool replay(DocumentObject& object) const;

private:
    std::unordered_map<ObjectId, std::function<void(DocumentObject&)>> kept_;
    bool replaying_ = false;
    UpdateJournal* previous_;
};

}  // namespace cad
