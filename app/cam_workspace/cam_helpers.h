// What the Machine workspace's toolbar, forms and post dialog share: the toolbar action maker,
// operation strategy titles, tool labels, every tool of the tool libraries, the one preview shape
// of a toolpath and the file name a posted program is offered under.
#pragma once

#include <string>
#include <vector>

#include <QString>

#include <TopoDS_Shape.hxx>

#include "core/base/units.h"
#include "core/cam/tool.h"

class QAction;
class QWidget;

namespace cad {
class CamSetup;
}

namespace cad::ui {

struct ToolpathWires;

/// One toolbar action owned by `window` and in its action list: the named icon, `text` (already
/// translated), the object name, and the text in bold as its tooltip. No shortcut, not checkable.
QAction* makeToolAction(QWidget* window, const QString& text, const QString& iconName,
                        const QString& objectName);

/// The user-facing name of an operation strategy ("pocket" is "Pocket"); every text the
/// workspace doesn't know, "drilling" among them, is "Drilling". Exact and case-sensitive.
QString strategyTitle(const std::string& strategy);

/// "T<number>  <description>  (<diameter in `unit` with its suffix>)".
QString toolLabel(const cam::Tool& tool, units::Length unit);

/// One tool offered by the tool libraries.
struct LibraryToolEntry {
    std::string path;     ///< the library file it was read from
    std::string library;  ///< the library's name
    std::string toolKey;  ///< the tool's id; its number in decimal when the id is empty
    cam::Tool tool;
};

/// Every tool of every library file of the tools folder, files in path order and tools in library
/// order; files that can't be read are left out without a word. Read afresh at every call.
std::vector<LibraryToolEntry> collectLibraryTools();
/// The same over the library files directly in `folder`.
std::vector<LibraryToolEntry> collectLibraryTools(const std::string& folder);

/// A compound of the cutting and the rapid moves (the non-null ones, in that order); null when
/// both are null.
TopoDS_Shape toolpathPreviewShape(const ToolpathWires& wires);

/// The file name a setup's program is offered under: its "program_name", else its label, else
/// its name, then "." and the extension of its post (found in the post library), else "nc".
/// Beside the project file when `projectPath` is not empty, else the bare file name.
QString defaultProgramPath(const CamSetup& setup, const QString& projectPath);

}  // namespace cad::ui
