// project: edges, faces (their edges), vertices and other sketches' curves and points projected
// straight onto a sketch's plane as entities that keep their source reference and follow it.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gp_Ax3.hxx>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/commands/command_record.h"
#include "core/document/document_object.h"
#include "core/sketch/entity.h"

namespace cad {

class Document;

/// Adds projected entities to a sketch. The first execute normalises the references, projects
/// them and keeps the entities; redo adds the kept entities again without projecting, and the
/// sketch's own update brings them up to date. Undo puts the sketch's entities and frame back as
/// they were before the execute.
class ProjectCommand : public Command {
public:
    ProjectCommand(CommandRecord record, std::string sketch, std::vector<std::string> references,
                   bool construction);

    /// The record as given, its `references` normalised after the first successful execute.
    CommandRecord record() const override { return record_; }
    /// "Projected <n> curves into <sketch>."; or the refusal, adding nothing.
    CommandResult execute(Document& document) override;
    /// Silent when the sketch is gone.
    void undo(Document& document) override;

private:
    CommandRecord record_;
    std::string sketch_;
    std::vector<std::string> references_;
    bool construction_;
    std::vector<sketch::Entity> projected_;
    std::vector<sketch::Entity> entitiesBefore_;
    /// The sketch's entity pins before the projection.
    EntityPins pinsBefore_;
    gp_Ax3 frameBefore_;
};

/// The factory of project: `sketch`, `references` (';'-separated, at most 10000 items) and the
/// optional `construction` flag.
Result<std::unique_ptr<Command>> makeProjectCommand(const CommandRecord& record);

/// The new entities projecting `references` into the sketch adds: named by kind with the
/// smallest free numbers, sourced by the single-element reference each came from; references
/// already projected into the sketch, and edges seen end-on, are skipped. All or nothing.
Result<std::vector<sketch::Entity>> projectReferences(const Document& document, const std::string& sketchName,
                                                      const std::vector<std::string>& references,
                                                      bool construction);

/// The names of everything built from the object, directly or through others: objects that
/// list it among their inputs or dependencies, and the bodies of such features. Not the object.
std::set<std::string> objectsBuiltFrom(const Document& document, const std::string& name);

/// The single-element references one reference stands for: itself for a point, edge or vertex;
/// a body face's named edges; each curve (or each edge of a many-edged curve) and point of a
/// sketch or sketch curve. Other kinds are refused.
Result<std::vector<std::string>> projectableReferences(const Document& document,
                                                       const std::string& reference);

}  // namespace cad
