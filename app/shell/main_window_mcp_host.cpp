// The main window's MCP host: the unsaved-changes guard, new, open and save without dialogs,
// screenshots of the 3D view and the named views.
#include "app/shell/main_window_mcp_host.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"

namespace cad::ui {

Document& MainWindowMcpHost::document()
{
    return window_->document();
}

CommandStack& MainWindowMcpHost::commandStack()
{
    return window_->commandStack();
}

const CommandRegistry& MainWindowMcpHost::registry()
{
    return window_->registry();
}

Result<void> MainWindowMcpHost::requireSaved() const
{
    if (!window_->isModified()) {
        return {};
    }
    return Error{
        "The open document has unsaved changes. Save it first (save_project), or ask the user to save or "
        "discard them."};
}

Result<void> MainWindowMcpHost::newDocument()
{
    if (Result<void> saved = requireSaved(); !saved) {
        return saved;
    }
    window_->newDocument();
    return {};
}

Result<void> MainWindowMcpHost::openDocument(const std::string& path)
{
    if (Result<void> saved = requireSaved(); !saved) {
        return saved;
    }
    const QString message = window_->openDocument(QString::fromStdString(path));
    if (!message.isEmpty()) {
        return Error{message.toStdString()};
    }
    return {};
}

Result<void> MainWindowMcpHost::saveDocument(const std::string& path)
{
    QString target = path.empty() ? window_->currentPath() : QString::fromStdString(path);
    if (target.isEmpty()) {
        return Error{"The document has never been saved: give a path."};
    }
    if (QFileInfo(target).suffix().compare("ksd", Qt::CaseInsensitive) != 0) {
        target += ".ksd";
    }
    const QString message = window_->writeProject(target);
    if (!message.isEmpty()) {
        return Error{message.toStdString()};
    }
    return {};
}

std::string MainWindowMcpHost::documentPath()
{
    return QDir::toNativeSeparators(window_->currentPath()).toStdString();
}

std::optional<std::string> MainWindowMcpHost::screenshot()
{
    rendering::Viewport* viewport = window_->viewport();
    if (viewport == nullptr || !viewport->isBound()) {
        return std::nullopt;
    }
    const QImage picture = viewport->grabFramebuffer();
    if (picture.isNull()) {
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) {
        return std::nullopt;
    }
    return bytes.toStdString();
}

Result<void> MainWindowMcpHost::setView(const std::string& name)
{
    static constexpr std::string_view kNames[] = {"top", "front", "right", "iso", "fit"};
    if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames)) {
        return Error{"Unknown view '" + name + "'. Expected top, front, right, iso or fit."};
    }
    rendering::Viewport* viewport = window_->viewport();
    if (viewport == nullptr || !viewport->isBound()) {
        return Error{"The 3D view isn't on screen yet, so it can't be turned; show the window first."};
    }
    if (name == "top") {
        viewport->setStandardView(V3d_Zpos);
    } else if (name == "front") {
        viewport->setStandardView(V3d_Yneg);
    } else if (name == "right") {
        viewport->setStandardView(V3d_Xpos);
    } else if (name == "iso") {
        viewport->setStandardView(V3d_XposYnegZpos);
    } else {
        viewport->fitAll();
    }
    return {};
}

}  // namespace cad::ui
