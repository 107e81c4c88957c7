// CAM setups and machining operations as document objects: their definitions, what they read,
// and which operations belong to a setup. Toolpath evaluation is the CAM subsystem's and is not
// done here: update() changes nothing until then.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/definition_object.h"

namespace cad {

class Document;

/// A CAM setup (kind word "Setup"): the machine, the bodies to machine ("bodies", an array of
/// names), the stock and the work zero, all in its definition.
class CamSetup : public DefinitionObject {
public:
    CamSetup(std::string name, Json definition) : DefinitionObject(std::move(name), std::move(definition)) {}
    /// A setup owning the name and the definition; nothing is evaluated.
    static std::unique_ptr<CamSetup> create(std::string name, Json definition);

    std::string_view typeName() const override { return "Setup"; }
    /// The texts of "bodies" in order, then the object "orientation" points into when not
    /// already listed (a datum points into none).
    std::vector<std::string> dependencies() const override;
};

/// A machining operation (kind word "Operation") of the setup its definition names under
/// "setup"; what it machines is "geometry", a list of reference texts.
class CamOperation : public DefinitionObject {
public:
    CamOperation(std::string name, Json definition) : DefinitionObject(std::move(name), std::move(definition))
    {
    }
    /// An operation owning the name and the definition; nothing is evaluated.
    static std::unique_ptr<CamOperation> create(std::string name, Json definition);

    std::string_view typeName() const override { return "Operation"; }
    /// Its setup, then the objects the "geometry" references point into (each once), then
    /// "rest_from" when it is a non-empty text.
    std::vector<std::string> dependencies() const override;

    /// The definition's "setup" when it is a text, else empty.
    std::string setupName() const;
    /// The definition's "strategy" when it is a text, else empty.
    std::string strategyName() const;
};

/// The operations whose "setup" equals `setup` byte for byte, in document order.
std::vector<const CamOperation*> operationsOfSetup(const Document& document, std::string_view setup);

}  // namespace cad
