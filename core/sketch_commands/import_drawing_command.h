// The import_drawing command: a DXF, SVG, Illustrator or PDF drawing read into a sketch as joined
// lines, arcs, circles, splines and texts, scaled and placed as asked, gathered into one group.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/exchange/drawing_to_sketch.h"
#include "core/sketch_commands/sketch_snapshot_command.h"

namespace cad {

/// Imports a drawing file into a sketch through the snapshot base: the file is read on the first
/// run only; undo and redo install the kept lists, so a file changed or deleted later does not
/// change a redo.
class ImportDrawingCommand : public SketchSnapshotCommand {
public:
    /// `place` is "corner", "center" or "file"; `scale` > 0; `width`, `x`, `y` in millimetres.
    ImportDrawingCommand(CommandRecord record, std::string sketchName, std::string path, double scale,
                         double width, double x, double y, std::string place, bool construction);

    /// The record the command was made from, unchanged.
    CommandRecord record() const override;

    /// The entities the import would add to a sketch holding these lists (the names it would
    /// give), or the import's refusal; reads the file every time and changes nothing.
    Result<std::vector<sketch::Entity>> preview(const std::vector<sketch::Entity>& entities,
                                                const std::vector<sketch::Constraint>& constraints) const;
    /// The same for `drawing`, the command's file as read before (a form reads it once when it
    /// opens, then places it again on every change without reading the file).
    Result<std::vector<sketch::Entity>> preview(const ImportedDrawing& drawing,
                                                const std::vector<sketch::Entity>& entities,
                                                const std::vector<sketch::Constraint>& constraints) const;

protected:
    CommandResult apply(std::vector<sketch::Entity>& entities,
                        std::vector<sketch::Constraint>& constraints) override;

private:
    /// How the drawing is scaled and placed.
    DrawingImportOptions options() const;
    /// The file read and converted against the lists.
    Result<DrawingImportResult> convert(const std::vector<sketch::Entity>& entities,
                                        const std::vector<sketch::Constraint>& constraints,
                                        std::string& format) const;

    CommandRecord record_;
    std::string path_;
    double scale_ = 1.0;
    double width_ = 0.0;
    double x_ = 0.0;
    double y_ = 0.0;
    std::string place_;
    bool construction_ = false;
};

/// The factory of import_drawing: the argument names, then `sketch` and `path` (non-empty texts,
/// the path without control characters), `scale` (a number > 0, default 1), `width`, `x`, `y`
/// (lengths; a width not above 0 counts as none), `place` (corner, center or file; by default
/// file for .dxf and corner otherwise) and `construction` (a flag). Opens no file.
Result<std::unique_ptr<Command>> makeImportDrawingCommand(const CommandRecord& record);

}  // namespace cad
