// The main window's model and drawing exchange: bodies exported as STEP or STL, a body's cut
// drawing and a sketch exported as DXF or SVG, and STEP or STL models imported through
// import_model, each through a file dialog that starts in the remembered folder.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <TopAbs_ShapeEnum.hxx>

#include "app/forms/drawing_files.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "core/base/units.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/exchange/body_cut_drawing.h"
#include "core/exchange/drawing_export.h"
#include "core/exchange/step_exchange.h"
#include "core/exchange/stl_writer.h"

namespace cad::ui {
namespace {

/// The wait cursor for as long as it lives.
struct ExchangeWaitCursor {
    ExchangeWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ExchangeWaitCursor() { QApplication::restoreOverrideCursor(); }
    ExchangeWaitCursor(const ExchangeWaitCursor&) = delete;
    ExchangeWaitCursor& operator=(const ExchangeWaitCursor&) = delete;
};

QString exchangeText(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

void MainWindow::setupExchange()
{
    hooks_.exportModel = [this](const QString& format, const std::vector<ObjectId>& objects) {
        std::vector<std::string> names;
        for (ObjectId id : objects) {
            if (const auto* body = dynamic_cast<const GeometryObject*>(document_.findById(id))) {
                names.push_back(body->name());
            }
        }
        // Objects were named but none is a body: nothing to export, and not everything either.
        if (!objects.empty() && names.empty()) {
            return;
        }
        exportModel(format, names);
    };
    hooks_.importModel = [this](const QString& path) { importModel(path); };
    hooks_.exportFlatDrawing = [this](const QString& body, const QString& face, const QString& format) {
        exportFlatDrawing(body.toStdString(), face.toStdString(), format);
    };
    hooks_.exportSketchDrawing = [this](const QString& sketch, const QString& format) {
        exportSketchDrawing(sketch.toStdString(), format);
    };
    hooks_.exportFlatOfSelection = [this] { exportFlatOfSelection(); };
    setupCatalogImport();
}

QString MainWindow::projectFolder() const
{
    return currentPath_.isEmpty() ? QString() : QFileInfo(currentPath_).absolutePath();
}

void MainWindow::exportModel(const QString& format, std::vector<std::string> names)
{
    if (names.empty()) {
        for (ObjectId id : selectedGeometry()) {
            if (const auto* body = dynamic_cast<const GeometryObject*>(document_.findById(id))) {
                names.push_back(body->name());
            }
        }
    }
    Result<std::vector<ExchangeBody>> bodies = collectExportBodies(document_, names);
    if (!bodies.ok()) {
        showToast(exchangeText(bodies.error()));
        return;
    }
    const bool step = format == QLatin1String("step");
    QString baseName;
    if (bodies.value().size() == 1) {
        baseName = exchangeText(bodies.value().front().name);
    } else if (!currentPath_.isEmpty()) {
        baseName = QFileInfo(currentPath_).completeBaseName();
    }
    if (baseName.isEmpty()) {
        baseName = QStringLiteral("Model");
    }
    const QString proposed = QDir(lastFolder(QStringLiteral("exports"), projectFolder()))
                                 .filePath(baseName + QLatin1Char('.') + format);
    const QString path =
        QFileDialog::getSaveFileName(this, step ? tr("Export STEP") : tr("Export STL"), proposed,
                                     step ? tr("STEP model (*.step *.stp)") : tr("STL mesh (*.stl)"));
    if (path.isEmpty()) {
        return;
    }
    rememberFolder(QStringLiteral("exports"), path);
    Result<bool> written = false;
    {
        const ExchangeWaitCursor wait;
        runResponsive([&] {
            written = step ? writeStepFile(bodies.value(), path.toStdString())
                           : writeStlFile(bodies.value(), path.toStdString(), StlExportOptions{});
        });
    }
    if (!written.ok()) {
        QMessageBox::warning(this, tr("Export"), exchangeText(written.error()));
        return;
    }
    const QString fileName = QFileInfo(path).fileName();
    const std::size_t count = bodies.value().size();
    showToast(count == 1 ? tr("Exported %1").arg(fileName)
                         : tr("Exported %1  \u00b7  %2 bodies").arg(fileName).arg(count));
}

void MainWindow::exportFlatDrawing(const std::string& bodyName, const std::string& faceName,
                                   const QString& format)
{
    Result<CutDrawing> drawing = Error{"The cut drawing wasn't made."};
    runResponsive([&] { drawing = bodyCutDrawing(document_, bodyName, faceName); });
    if (!drawing.ok()) {
        showToast(exchangeText(drawing.error()));
        return;
    }
    const DocumentObject* found = document_.findByName(bodyName);
    const QString shownName = exchangeText(found != nullptr ? found->displayName() : bodyName);
    const QString path = chooseDrawingFile(tr("Export %1 flat").arg(shownName), shownName, format);
    if (path.isEmpty()) {
        return;
    }
    DrawingExportOptions options;
    options.unit = document_.lengthUnit();
    Result<bool> written = false;
    {
        const ExchangeWaitCursor wait;
        written = exportDrawing(drawing.value().curves, path.toStdString(), options);
    }
    if (!written.ok()) {
        QMessageBox::warning(this, tr("Export"), exchangeText(written.error()));
        return;
    }
    const units::Length unit = document_.lengthUnit();
    showToast(tr("Exported %1  \u00b7  %2 x %3")
                  .arg(QFileInfo(path).fileName(),
                       exchangeText(units::formatLength(drawing.value().width, unit)),
                       exchangeText(units::formatLength(drawing.value().height, unit))));
}

void MainWindow::exportSketchDrawing(const std::string& sketchName, const QString& format)
{
    const auto* sketch = document_.findAs<SketchObject>(sketchName);
    if (sketch == nullptr) {
        return;
    }
    // The dialog lets events run: the sketch is found again by its name when written.
    const std::string name = sketch->name();
    const QString shownName = exchangeText(sketch->displayName());
    const QString proposed = QDir(lastFolder(QStringLiteral("exports"), projectFolder()))
                                 .filePath(shownName + QLatin1Char('.') + format);
    const QString path = QFileDialog::getSaveFileName(this, tr("Export %1").arg(shownName), proposed,
                                                      drawingFileFilter(format));
    if (path.isEmpty()) {
        return;
    }
    rememberFolder(QStringLiteral("exports"), path);
    QString error;
    bool written = false;
    {
        const ExchangeWaitCursor wait;
        written = writeSketchDrawing(name, path, &error);
    }
    if (!written) {
        QMessageBox::warning(this, tr("Export"), error);
        return;
    }
    showToast(tr("Exported %1").arg(QFileInfo(path).fileName()));
}

bool MainWindow::writeSketchDrawing(const std::string& sketchName, const QString& path, QString* error)
{
    const auto* sketch = document_.findAs<SketchObject>(sketchName);
    if (sketch == nullptr) {
        if (error != nullptr) {
            *error = tr("There's no sketch named %1.").arg(exchangeText(sketchName));
        }
        return false;
    }
    DrawingExportOptions options;
    options.unit = document_.lengthUnit();
    const Result<bool> written = cad::exportSketchDrawing(*sketch, path.toStdString(), options);
    if (!written.ok() && error != nullptr) {
        *error = exchangeText(written.error());
    }
    return written.ok();
}

void MainWindow::exportFlatOfSelection()
{
    // The first body picked in the view, looking at the picked face; else the browser's first body.
    for (const SelectionEntry& entry : presenter_->selection()) {
        const auto* body = dynamic_cast<const GeometryObject*>(document_.findById(entry.objectId));
        if (body == nullptr) {
            continue;
        }
        std::string face;
        if (!entry.element.IsNull() && entry.element.ShapeType() == TopAbs_FACE) {
            face = body->shape().names.nameOf(entry.element);
        }
        exportFlatDrawing(body->name(), face, QStringLiteral("dxf"));
        return;
    }
    if (hooks_.browserSelection) {
        for (ObjectId id : hooks_.browserSelection()) {
            if (const auto* body = dynamic_cast<const GeometryObject*>(document_.findById(id))) {
                exportFlatDrawing(body->name(), std::string(), QStringLiteral("dxf"));
                return;
            }
        }
    }
    showToast(tr("Select a body (or the face to look at), then Export Flat."));
}

void MainWindow::importModel(const QString& path)
{
    QString file = path;
    if (file.isEmpty()) {
        file = QFileDialog::getOpenFileName(
            this, tr("Import 3D Model"), lastFolder(QStringLiteral("models"), projectFolder()),
            tr("3D models (*.step *.stp *.stl);;STEP (*.step *.stp);;STL (*.stl)"));
        if (file.isEmpty()) {
            return;
        }
        rememberFolder(QStringLiteral("models"), file);
    }
    importModelFile(file, false);
}

bool MainWindow::importModelFile(const QString& path, bool namedInToast)
{
    CommandResult result;
    {
        const ExchangeWaitCursor wait;
        runResponsive(
            [&] { result = stack_.run(CommandRecord("import_model").set("path", path.toStdString())); });
    }
    const QString message = exchangeText(result.message);
    if (!result.ok) {
        QMessageBox::warning(this, tr("Import 3D Model"), message);
        return false;
    }
    viewport_->fitAll();
    const QFileInfo file(path);
    if (namedInToast) {
        showToast(tr("%1: %2").arg(file.fileName(), message));
    } else if (file.suffix().compare(QLatin1String("stl"), Qt::CaseInsensitive) == 0) {
        showToast(tr("%1  \u00b7  read as millimeters").arg(message));
    } else {
        showToast(message);
    }
    return true;
}

}  // namespace cad::ui
