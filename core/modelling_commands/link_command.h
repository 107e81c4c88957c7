// The commands that link components to part files of their own: link_to_file writes a
// component's objects to a .ksd and keeps only the bodies it makes, embed brings them back, and
// update_links reads linked files again.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"

namespace cad {

/// A component's link and cached bodies before a link command changed them.
struct LinkSnapshot {
    std::string component;
    std::optional<ComponentLink> link;
    std::vector<LinkedBody> linkedBodies;
};

/// link_to_file, embed or update_links.
class LinkCommand : public Command {
public:
    enum class Kind { LinkToFile = 0, Embed = 1, UpdateLinks = 2 };

    LinkCommand(Kind kind, CommandRecord record) : kind_(kind), record_(std::move(record)) {}

    CommandRecord record() const override { return record_; }
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    CommandResult linkToFile(Document& document, ComponentObject& component);
    CommandResult embed(Document& document, ComponentObject& component);
    CommandResult updateLinks(Document& document, ComponentObject* only);
    void snapshot(const ComponentObject& component);

    Kind kind_;
    CommandRecord record_;
    /// Objects link_to_file took out, with their positions, in the order taken.
    std::vector<TakenObject> taken_;
    /// Names of the objects embed added, in order.
    std::vector<std::string> embedded_;
    /// Objects an undone embed took back out, ready for its redo.
    std::vector<std::unique_ptr<DocumentObject>> kept_;
    std::vector<LinkSnapshot> snapshots_;
    /// The content hash of the file link_to_file wrote: its undo removes that file while it
    /// still holds what was written, and its redo may write over it again.
    std::string writtenHash_;
};

/// The factories: link_to_file ("component", "path"), embed ("component"), update_links
/// (optional "component").
Result<std::unique_ptr<Command>> makeLinkToFileCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeEmbedCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeUpdateLinksCommand(const CommandRecord& record);

}  // namespace cad
