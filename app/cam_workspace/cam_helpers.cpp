// The Machine workspace's shared helpers.
#include "app/cam_workspace/cam_helpers.h"

#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include "app/chrome/icon.h"
#include "app/rendering/toolpath_wires.h"
#include "core/base/json_members.h"
#include "core/cam/cam_objects.h"
#include "core/cam/post.h"
#include "core/cam/tool_library.h"

namespace cad::ui {
namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("cad::ui::MainWindow", text);
}

/// A name fit to be one file name: path separators and control characters become "_", and a
/// name of dots only (or none) gives `fallback`.
QString fileNamePart(const QString& name, const QString& fallback)
{
    QString part;
    part.reserve(name.size());
    for (const QChar c : name) {
        part.append(c == u'/' || c == u'\\' || c.category() == QChar::Other_Control ? QChar(u'_') : c);
    }
    const bool onlyDots = std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c == u'.'; });
    return onlyDots ? fallback : part;
}

}  // namespace

QAction* makeToolAction(QWidget* window, const QString& text, const QString& iconName,
                        const QString& objectName)
{
    auto* action = new QAction(icon(iconName), text, window);
    action->setObjectName(objectName);
    action->setToolTip(QStringLiteral("<b>%1</b>").arg(text));
    window->addAction(action);
    return action;
}

QString strategyTitle(const std::string& strategy)
{
    static const std::pair<const char*, const char*> kTitles[] = {
        {"facing", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Facing")},
        {"pocket", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Pocket")},
        {"adaptive", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Adaptive Clearing")},
        {"contour", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Contour")},
        {"chamfer", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Chamfer")},
        {"trace", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Trace")},
        {"bore", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Bore")},
        {"thread_mill", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Thread Mill")},
        {"stop", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Program Stop")},
        {"vcarve", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "V-Carve")},
    };
    for (const auto& [key, title] : kTitles) {
        if (strategy == key) {
            return translated(title);
        }
    }
    return translated("Drilling");
}

QString toolLabel(const cam::Tool& tool, units::Length unit)
{
    return QStringLiteral("T%1  %2  (%3)")
        .arg(tool.number)
        .arg(QString::fromStdString(tool.description),
             QString::fromStdString(units::formatLength(tool.diameter, unit, true, -1)));
}

std::vector<LibraryToolEntry> collectLibraryTools()
{
    return collectLibraryTools(cam::toolLibraryFolder());
}

std::vector<LibraryToolEntry> collectLibraryTools(const std::string& folder)
{
    std::vector<LibraryToolEntry> entries;
    for (const std::string& path : cam::listToolLibraryFiles(folder)) {
        Result<cam::ToolLibrary> library = cam::loadToolLibrary(path);
        if (!library.ok()) {
            continue;
        }
        for (const cam::Tool& tool : library.value().tools) {
            entries.push_back(
                {path, library.value().name, tool.id.empty() ? std::to_string(tool.number) : tool.id, tool});
        }
    }
    return entries;
}

TopoDS_Shape toolpathPreviewShape(const ToolpathWires& wires)
{
    if (wires.cutting.IsNull() && wires.rapid.IsNull()) {
        return {};
    }
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (const TopoDS_Shape& part : {wires.cutting, wires.rapid}) {
        if (!part.IsNull()) {
            builder.Add(compound, part);
        }
    }
    return compound;
}

QString defaultProgramPath(const CamSetup& setup, const QString& projectPath)
{
    QString extension = QStringLiteral("nc");
    const std::vector<cam::Post> posts = cam::postLibrary();
    if (const cam::Post* post = cam::findPost(posts, setup.output.post);
        post != nullptr && !post->fileExtension.empty()) {
        extension = fileNamePart(QString::fromStdString(post->fileExtension), extension);
    }
    const QString name = QString::fromStdString(setup.name());
    QString program = QString::fromStdString(setup.displayName());
    if (const std::string given = memberText(setup.params(), "program_name"); !given.empty()) {
        program = QString::fromStdString(given);
    }
    const QString file =
        fileNamePart(program, fileNamePart(name, QStringLiteral("program"))) + u'.' + extension;
    if (projectPath.isEmpty()) {
        return file;
    }
    return QDir(QFileInfo(projectPath).absolutePath()).filePath(file);
}

}  // namespace cad::ui
