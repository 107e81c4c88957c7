// The one top-level window of the desktop program: it owns the document, the command registry
// and stack, the 3D view with its presenter and, when serving MCP, the MCP host and bridge; it
// keeps the document session (new, open, save, the unsaved-changes question, the title).
#pragma once

#include <memory>

#include <QList>
#include <QMainWindow>
#include <QString>

#include "core/commands/command_registry.h"
#include "core/commands/command_stack.h"
#include "core/document/document.h"

namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

class DocumentPresenter;
class MainWindowMcpHost;
class McpBridge;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    /// The main windows that exist, oldest first.
    static QList<MainWindow*>& liveWindows();

    Document& document() { return document_; }
    CommandStack& commandStack() { return stack_; }
    const CommandRegistry& registry() const { return registry_; }
    rendering::Viewport* viewport() const { return viewport_; }
    DocumentPresenter* presenter() const { return presenter_.get(); }
    /// The MCP bridge; null when MCP is not served.
    McpBridge* mcpBridge() const { return mcpBridge_.get(); }
    /// Absolute path of the open project; empty while it has never been saved.
    const QString& currentPath() const { return currentPath_; }

    /// Whether the document differs from its last saved state.
    bool isModified() const;
    /// Replaces the document with an empty one and forgets the history and the path.
    void newDocument();
    /// Closes what refers to the old document before it is replaced (the view's selection).
    void resetForDocumentChange();
    /// Opens a project: an empty text on success, else the reader's message (nothing changes).
    QString openDocument(const QString& path);
    /// `openDocument`, with an "Open Project" warning when it fails.
    bool openFile(const QString& path);
    /// Saves to `path` through a temporary file: an empty text on success, else the writer's message
    /// (then the path, the saved state and the title stay as they were).
    QString writeProject(const QString& path);
    /// `writeProject`, with a "Save Project" warning when it fails.
    bool saveTo(const QString& path);
    /// Asks for a file (suffix "ksd" added when missing) and saves there; false when cancelled.
    bool saveAs();
    /// True when the document may be replaced: unchanged, saved or discarded by the user.
    bool maybeSave();
    /// "KestravaCAD — <name>" with " •" while modified.
    void updateTitle();
    /// Puts `path` first in the recent files (at most 10, compared exactly).
    static void addRecentFile(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onCommandEvent(const CommandEvent& event);

    Document document_;
    CommandRegistry registry_;
    CommandStack stack_;
    rendering::Viewport* viewport_ = nullptr;
    std::unique_ptr<DocumentPresenter> presenter_;
    QString currentPath_;
    std::unique_ptr<MainWindowMcpHost> mcpHost_;
    std::unique_ptr<McpBridge> mcpBridge_;
    CommandStack::ListenerId listener_ = 0;
};

}  // namespace cad::ui
