// set_appearance and set_material: looks and materials of faces, bodies and components. They
// change only those fields, so nothing is recomputed; observers are told of each object changed.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/commands/command.h"

namespace cad {

class Document;
class DocumentObject;
class ComponentObject;
class GeometryObject;

/// The body or component a whole-object item names: found as typed text is (name, letter case,
/// label, instance names); an instance stands for its component. Otherwise null, with the
/// document's lookup message or "'<text>' is not a body or component." in `error`.
DocumentObject* findBodyOrComponent(Document& document, std::string_view text, std::string& error);

/// The bodies whose `component` field names the component exactly, in document order.
std::vector<GeometryObject*> bodiesOfComponent(Document& document, const ComponentObject& component);

/// Paints faces, bodies or components with one look, or takes looks off.
class SetAppearanceCommand : public Command {
public:
    /// The looks of one object before the execution changed it.
    struct Snapshot {
        std::string objectName;
        std::string appearance;
        std::map<std::string, std::string> faceAppearances;
    };

    /// `appearance` is a stored key (already parsed) or empty to take looks off.
    SetAppearanceCommand(std::vector<std::string> targets, std::string appearance);
    ~SetAppearanceCommand() override;

    /// set_appearance with the targets joined by "; " and the stored key.
    CommandRecord record() const override;
    /// "Painted <count> <label>." or "Took the appearance off <count>."; a failing item gives its
    /// message after the items before it were put back.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    std::vector<std::string> targets_;
    std::string appearance_;
    std::vector<Snapshot> snapshots_;
};

/// Sets or takes off the material of bodies and components.
class SetMaterialCommand : public Command {
public:
    /// The material of one object before the execution changed it.
    struct Snapshot {
        std::string objectName;
        std::string material;
    };

    /// `material` is a catalogue key or empty to take materials off.
    SetMaterialCommand(std::vector<std::string> objects, std::string material);
    ~SetMaterialCommand() override;

    CommandRecord record() const override;
    /// "Made of <label>." or "Material taken off."; a failing item changes nothing.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    std::vector<std::string> objects_;
    std::string material_;
    std::vector<Snapshot> snapshots_;
};

/// The factory of set_appearance: required texts `targets` and `appearance` (empty allowed).
Result<std::unique_ptr<Command>> makeSetAppearanceCommand(const CommandRecord& record);
/// The factory of set_material: required texts `objects` and `material` (empty allowed).
Result<std::unique_ptr<Command>> makeSetMaterialCommand(const CommandRecord& record);

}  // namespace cad
