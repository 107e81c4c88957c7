// The host interface of the MCP server: what the request handler drives. The desktop window and
// the headless server each implement it over the document, history and view they own.
#pragma once

#include <optional>
#include <string>

#include "core/base/result.h"

namespace cad {
class Document;
class CommandStack;
class CommandRegistry;
}  // namespace cad

namespace cad::mcp {

/// The document, its undo history and the command catalogue the request handler works on, and
/// the operations on them that are not commands. Every operation runs on the thread that owns
/// the document; results that fail carry a message for the AI client.
class McpHost {
public:
    virtual ~McpHost() = default;

    /// The document that tool calls edit and read.
    virtual Document& document() = 0;
    /// The undo history every command of a tool call is run through.
    virtual CommandStack& commandStack() = 0;
    /// The catalogue of commands offered as tools.
    virtual const CommandRegistry& registry() = 0;
    /// Replaces the document with an empty one and clears the history; refused while the
    /// document has unsaved changes.
    virtual Result<void> newDocument() = 0;
    /// Opens the project file at `path` (UTF-8); refused while the document has unsaved changes.
    virtual Result<void> openDocument(const std::string& path) = 0;
    /// Saves to `path` (UTF-8), or to the current path when `path` is empty.
    virtual Result<void> saveDocument(const std::string& path) = 0;
    /// The file the document was last opened from or saved to (UTF-8); empty when none.
    virtual std::string documentPath() = 0;
    /// Whether a window shows the document, so that screenshots and views mean something.
    virtual bool hasLiveWindow() = 0;
    /// The 3D view as a PNG file's bytes; none when there is no picture.
    virtual std::optional<std::string> screenshot() = 0;
    /// Turns the 3D view to a named view.
    virtual Result<void> setView(const std::string& name) = 0;
};

}  // namespace cad::mcp
