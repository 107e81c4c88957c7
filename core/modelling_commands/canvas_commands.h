// insert_canvas, edit_canvas and calibrate_canvas: placing a reference picture on a plane, and
// moving, sizing, turning, fading, flipping and scaling it. Canvas changes recompute nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/document/canvas_object.h"

namespace cad {

/// The argument as a length in millimetres; nothing when absent; the reading's error when it
/// cannot be read.
std::optional<Result<double>> optionalLength(const CommandRecord& record, std::string_view name);
/// The argument as a plain number (angles in degrees); as optionalLength otherwise.
std::optional<Result<double>> optionalNumber(const CommandRecord& record, std::string_view name);

/// Applies the record's optional `width` (only `withWidth`), `x`, `y`, `angle`, `opacity`,
/// `flip_horizontal` and `flip_vertical` to the placement. On an error the placement is left as
/// it was: an unreadable or non-finite value, a width not above zero, an opacity outside 0 to 1
/// or a flag that is not true or false.
Result<void> applyCanvasArguments(const CommandRecord& record, CanvasPlacement& placement, bool withWidth);

/// Adds a canvas. Undo takes it out and keeps it; redo puts the very same canvas back, with its
/// picture bytes, without reading the file again.
class InsertCanvasCommand : public Command {
public:
    /// What the factory read.
    struct Arguments {
        /// The picture file (UTF-8).
        std::string path;
        /// "XY", "XZ" or "YZ"; empty when `on` is given.
        std::string plane = "XY";
        /// A reference plane or flat face; empty when not given.
        std::string on;
        /// The width when given, mm.
        std::optional<double> width;
        /// The given centre, angle and opacity; its width is not used.
        CanvasPlacement placement;
        /// Empty for an automatic "CanvasN".
        std::string name;
    };

    explicit InsertCanvasCommand(Arguments arguments);
    ~InsertCanvasCommand() override;

    /// insert_canvas with the path, the plane or `on`, and the values that differ from their
    /// defaults; an automatic name is not written.
    CommandRecord record() const override;
    /// "Placed <name>. Calibrate it ..."; a redo answers with an empty message.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    Arguments arguments_;
    ObjectId objectId_ = 0;
    std::unique_ptr<DocumentObject> kept_;
};

/// Changes a canvas's placement: edit_canvas applies the given values, calibrate_canvas scales
/// the canvas about its first point. The record it was made from tells which.
class EditCanvasCommand : public Command {
public:
    EditCanvasCommand(CommandRecord sourceRecord, std::string canvas);
    ~EditCanvasCommand() override;

    /// The record the command was made from, unchanged.
    CommandRecord record() const override;
    /// "Changed <canvas>." or "Calibrated <canvas>." with its label or name.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    CommandRecord sourceRecord_;
    std::string canvas_;
    CanvasPlacement before_;
};

Result<std::unique_ptr<Command>> makeInsertCanvasCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeEditCanvasCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeCalibrateCanvasCommand(const CommandRecord& record);

}  // namespace cad
