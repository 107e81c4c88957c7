// CAM setups and machining operations as document objects: their definitions, what they read,
// what their last update computed (or why it failed), and which operations belong to a setup.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gp_Trsf.hxx>

#include "core/cam/cam_outputs.h"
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
    /// Evaluates the definition: a success replaces `output` and empties `error`; a failure keeps
    /// `output` and sets `error`. Counts the update. True when the output or the error changed, so
    /// the document's settling passes after a recompute end once nothing moves.
    bool update(const Document& document) override;

    /// The stock box relative to the work zero: lower x, y, z, upper x, y, z (mm).
    std::array<double, 6> stockInWork() const;
    /// Carries work coordinates (toolpaths, the stock relative to the work zero) into model
    /// coordinates: a shift by the work zero, then the inverse of `frame`.
    gp_Trsf workToModel() const;

    cam::SetupOutput output;  ///< the result of the last successful update
    std::string error;        ///< the message of the last update when it failed
    std::int32_t updateCount = 0;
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
    /// "rest_from" when it is a non-empty text, then the operations its last evaluation was planned
    /// around (`plannedAround`).
    std::vector<std::string> dependencies() const override;

    /// The definition's "setup" when it is a text, else empty.
    std::string setupName() const;
    /// The definition's "strategy" when it is a text, else empty.
    std::string strategyName() const;
    /// Evaluates the definition: a success replaces `output` and `notes` and empties `error`; a
    /// failure resets `output`, empties `notes` and sets `error`. Counts the update. True when the
    /// output, the notes or the error changed.
    bool update(const Document& document) override;
    /// Keeps the computed state in the running command's update journal (when there is one), so
    /// that taking the command back gives it back without evaluating again. Call before the state
    /// changes; update does it itself.
    void journalComputedState() const;

    cam::OperationOutput output;     ///< the result of the last successful update
    std::vector<std::string> notes;  ///< the remarks of the last successful update
    std::string error;               ///< the message of the last update when it failed
    std::int32_t updateCount = 0;
    /// The earlier operations of its setup whose cuts the last successful evaluation read (the
    /// travels and rapids a strategy plans over the stock they leave): a change to one of them
    /// evaluates it again.
    std::vector<std::string> plannedAround;
};

/// The operations whose "setup" equals `setup` byte for byte, in document order.
std::vector<const CamOperation*> operationsOfSetup(const Document& document, std::string_view setup);

}  // namespace cad
