// Models and drawings in and out of the real window: STEP and STL exports through the File menu
// and the browser read back by admesh and by the program's own import in a new document, flat
// and sketch drawings read back by ezdxf and Python's XML reader, STEP and STL imports from the
// menu and from a drop, and the errors a person sees; the document through the window's socket.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

#include "app/chrome/object_browser.h"
#include "core/document/sketch_object.h"
#include "tests/exchange/exchange_fixtures.h"
#include "tests/forms/drawing_forms_fixture.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

namespace fs = std::filesystem;
using cad::test::ProgramRun;
using cad::test::runProgram;
using cad::test::runPython;

/// The number after "<label> :" (or "<label> =") in a program's report; -1 when the label is missing.
double reportedNumber(const std::string& report, const std::string& label)
{
    const std::size_t at = report.find(label);
    if (at == std::string::npos) return -1.0;
    std::istringstream rest(report.substr(report.find_first_of(":=", at) + 1));
    rest.imbue(std::locale::classic());
    double value = -1.0;
    rest >> value;
    return value;
}

}  // namespace

class ModelExchange : public DrawingFormsTest {
protected:
    void SetUp() override
    {
        DrawingFormsTest::SetUp();
        QSettings().remove("folders");
        listener_ = window().commandStack().addListener([this](const CommandEvent& event) {
            if (event.kind == CommandEvent::Kind::Executed || event.kind == CommandEvent::Kind::Failed) {
                messages.push_back(QString::fromStdString(event.message));
            }
        });
    }
    void TearDown() override
    {
        window().commandStack().removeListener(listener_);
        DrawingFormsTest::TearDown();
    }

    /// The window's action with that text (the File menu's entries among them).
    QAction* entry(const QString& text)
    {
        for (QAction* action : window().findChildren<QAction*>()) {
            if (action->text() == text) return action;
        }
        ADD_FAILURE() << "no action " << text.toStdString();
        return nullptr;
    }
    /// Triggers the action with that text once the window has refreshed its actions.
    void trigger(const QString& text)
    {
        window().refreshActionStates();
        QAction* action = entry(text);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << text.toStdString();
        action->trigger();
    }

    /// Answers every message box while it lives, and cancels every file dialog too when
    /// `fileDialogs`; what showed is kept.
    struct Modals {
        explicit Modals(bool fileDialogs = false)
        {
            timer.setInterval(20);
            QObject::connect(&timer, &QTimer::timeout, [this, fileDialogs] {
                QWidget* modal = QApplication::activeModalWidget();
                if (modal == nullptr || !modal->isVisible()) return;
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    boxes.push_back({box->windowTitle(), box->text()});
                    box->buttons().first()->click();
                } else if (auto* dialog = qobject_cast<QFileDialog*>(modal);
                           dialog != nullptr && fileDialogs) {
                    ++fileDialogsShown;
                    dialog->reject();
                }
            });
            timer.start();
        }
        QTimer timer;
        std::vector<std::pair<QString, QString>> boxes;
        int fileDialogsShown = 0;
    };

    /// Drops the file on the view as a file manager does; true when the view took it.
    bool drop(const QString& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view(), &enter);
        QDropEvent dropped(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view(), &dropped);
        return enter.isAccepted() && dropped.isAccepted();
    }

    /// The volumes of the document's bodies as get_body reports them, smallest first.
    std::vector<double> volumes()
    {
        std::vector<double> found;
        const Json report = callJson("get_body");
        for (const Json& body : report.value("bodies", Json::array()))
            found.push_back(body["volume"].get<double>());
        std::sort(found.begin(), found.end());
        return found;
    }

    /// The messages of the commands run or refused, in order.
    std::vector<QString> messages;

private:
    CommandStack::ListenerId listener_ = 0;
};

TEST_F(ModelExchange, StlOfOneBodyIsAClosedMeshOfItsVolume)
{
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    const QString path = file("Box1.stl");
    const Dialog dialog = answerFileDialog(path, [this] { trigger("Export STL..."); });
    EXPECT_EQ(dialog.title, "Export STL");
    EXPECT_EQ(dialog.filter, "STL mesh (*.stl)");
    EXPECT_EQ(QFileInfo(dialog.proposed).fileName(), "Box1.stl") << "named after the one body";
    EXPECT_EQ(toastText(), "Exported Box1.stl");
    EXPECT_EQ(QSettings().value("folders/exports").toString(),
              QString::fromStdString(folder->path().string()));
    screenshot("export_stl_toast");

    const ProgramRun admesh = runProgram({"admesh", path.toStdString()});
    ASSERT_EQ(admesh.status, 0) << admesh.output;
    EXPECT_EQ(reportedNumber(admesh.output, "Number of facets"), 12.0) << admesh.output;
    EXPECT_EQ(reportedNumber(admesh.output, "Total disconnected facets"), 0.0) << admesh.output;
    EXPECT_NEAR(reportedNumber(admesh.output, "Volume"), 1000.0, 1e-3) << admesh.output;
}

TEST_F(ModelExchange, StepOfThreeBodiesComesBackInANewDocumentWithTheirVolumes)
{
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    call("create_box", {{"width", 20}, {"depth", 10}, {"height", 5}, {"x", 30}});
    call("create_box", {{"width", 4}, {"depth", 5}, {"height", 6}, {"x", 60}});
    const std::vector<double> made = volumes();
    ASSERT_EQ(made, (std::vector<double>{120.0, 1000.0, 1000.0}));
    const fs::path projects = folder->path() / "projects";
    fs::create_directories(projects);
    const QString project = QString::fromStdString((projects / "plate.ksd").string());
    ASSERT_TRUE(window().writeProject(project).isEmpty());

    const QString path = file("plate.step");
    const Dialog dialog = answerFileDialog(path, [this] { trigger("Export STEP..."); });
    EXPECT_EQ(dialog.title, "Export STEP");
    EXPECT_EQ(dialog.filter, "STEP model (*.step *.stp)");
    EXPECT_EQ(dialog.proposed, QString::fromStdString((projects / "plate.step").string()))
        << "named after the project, in its folder while no export folder is remembered";
    EXPECT_EQ(toastText(), "Exported plate.step  \u00b7  3 bodies");

    window().newDocument();
    const Dialog opened = answerFileDialog(path, [this] { trigger("Import 3D Model..."); });
    EXPECT_EQ(opened.title, "Import 3D Model");
    EXPECT_EQ(opened.filter, "3D models (*.step *.stp *.stl)");
    EXPECT_EQ(opened.directory, QDir::homePath())
        << "no model folder is remembered and the new document was never saved";
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(toastText(), messages.back()) << "a STEP file's import shows the command's message alone";
    EXPECT_EQ(volumes().size(), 3u);
    const std::vector<double> read = volumes();
    ASSERT_EQ(read.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(read[i], made[i], 1e-6 * made[i]) << i;
    EXPECT_EQ(QSettings().value("folders/models").toString(),
              QString::fromStdString(folder->path().string()));
    screenshot("import_step");
    call("undo");
    EXPECT_TRUE(callJson("get_body")["bodies"].empty()) << "one import is one undo step";
}

TEST_F(ModelExchange, NothingVisibleToExportAsksNoFile)
{
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    call("set_visibility", {{"object", "Box1"}, {"visible", false}});
    Modals modals(true);
    for (const char* format : {"Export STEP...", "Export STL..."}) {
        trigger(format);
        QApplication::processEvents();
        EXPECT_EQ(toastText(), "There are no visible bodies to export.") << format;
    }
    EXPECT_EQ(modals.fileDialogsShown, 0);
}

TEST_F(ModelExchange, TheBrowsersExportTakesItsBodyAndACancelWritesNothing)
{
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 20}});
    call("rename_object", {{"object", "Box2"}, {"name", "Lid"}});
    const auto* lid = document().findAs<GeometryObject>("Box2");
    ASSERT_NE(lid, nullptr);
    const Dialog cancelled = answerFileDialog(
        QString(), [&] { emit window().browser()->exportModelRequested(lid->id(), "step"); });
    EXPECT_TRUE(cancelled.shown);
    EXPECT_EQ(QFileInfo(cancelled.proposed).fileName(), "Lid.step") << "the label names the file";
    EXPECT_TRUE(fs::is_empty(folder->path()));
    EXPECT_FALSE(QSettings().contains("folders/exports")) << "a cancel remembers nothing";

    const QString path = file("lid.stl");
    answerFileDialog(path, [&] { emit window().browser()->exportModelRequested(lid->id(), "stl"); });
    EXPECT_EQ(toastText(), "Exported lid.stl");
    const ProgramRun admesh = runProgram({"admesh", path.toStdString()});
    EXPECT_NEAR(reportedNumber(admesh.output, "Min X"), 20.0, 1e-4) << "only the lid: " << admesh.output;
}

TEST_F(ModelExchange, AnStlImportSaysItsUnitAndAnotherFileIsRefusedInABox)
{
    const QString stl = file("cube.stl");
    ASSERT_TRUE(cad::test::writeCubeWithNumpyStl(stl.toStdString(), true));
    ASSERT_TRUE(drop(stl)) << "the view takes a dropped model";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.empty(); }, 30000));
    EXPECT_EQ(toastText(), messages.back() + "  \u00b7  read as millimeters");
    const std::vector<double> read = volumes();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_NEAR(read[0], 1000.0, 1e-6);
    screenshot("import_stl_toast");

    const QString obj = file("cube.obj");
    std::ofstream(obj.toStdString()) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const cad::test::DocumentSnapshot before = cad::test::takeSnapshot(document());
    {
        Modals modals;
        window().importModel(obj);
        ASSERT_EQ(modals.boxes.size(), 1u);
        EXPECT_EQ(modals.boxes[0].first, "Import 3D Model");
        EXPECT_EQ(modals.boxes[0].second, messages.back());
        EXPECT_TRUE(modals.boxes[0].second.endsWith(": a .step, .stp or .stl file, please."))
            << modals.boxes[0].second.toStdString();
    }
    EXPECT_TRUE(cad::test::untouched(before, cad::test::takeSnapshot(document())));
}

TEST_F(ModelExchange, ExportFlatTakesThePickedFaceOrSaysWhatToSelect)
{
    Modals modals(true);
    window().exportFlatOfSelection();
    EXPECT_EQ(toastText(), "Select a body (or the face to look at), then Export Flat.");
    EXPECT_EQ(modals.fileDialogsShown, 0);
}

TEST_F(ModelExchange, AFacesOutlineIsWrittenAsDxfInTheDocumentsUnit)
{
    call("create_box", {{"width", 100}, {"depth", 50}, {"height", 25}});
    call("rename_object", {{"object", "Box1"}, {"name", "Plate"}});
    call("set_units", {{"length", "cm"}});
    const std::string face = clickLargestFace("Box1");
    ASSERT_FALSE(face.empty());
    const QString path = file("plate.dxf");
    const Dialog dialog = answerFileDialog(path, [this] { trigger("Export Flat"); });
    EXPECT_EQ(dialog.title, "Export Plate flat");
    EXPECT_EQ(dialog.filter, "DXF drawing (*.dxf)");
    EXPECT_EQ(QFileInfo(dialog.proposed).fileName(), "Plate.dxf");
    EXPECT_EQ(toastText(), "Exported plate.dxf  \u00b7  10 cm x 5 cm");
    screenshot("export_flat_toast");

    const ProgramRun read = runPython(R"(
import sys, ezdxf
from ezdxf import bbox
doc = ezdxf.readfile(sys.argv[1])
box = bbox.extents(doc.modelspace())
print('%.6f %.6f %d' % (box.size.x, box.size.y, len(doc.audit().errors)))
)",
                                      {path.toStdString()});
    ASSERT_EQ(read.status, 0) << read.output;
    std::istringstream numbers(read.output);
    numbers.imbue(std::locale::classic());
    double w = 0.0, h = 0.0;
    int errors = -1;
    numbers >> w >> h >> errors;
    EXPECT_NEAR(w, 10.0, 1e-6) << "centimetres: " << read.output;
    EXPECT_NEAR(h, 5.0, 1e-6) << read.output;
    EXPECT_EQ(errors, 0);
}

TEST_F(ModelExchange, ASketchIsWrittenAsSvgAndAWrongFileShowsTheWritersMessage)
{
    call("create_sketch", {{"plane", "XY"}});
    call("add_circle", {{"sketch", "Sketch1"}, {"cx", 10}, {"cy", 20}, {"radius", 7.5}});
    const auto* sketch = document().findAs<SketchObject>("Sketch1");
    ASSERT_NE(sketch, nullptr);
    const QString svg = file("Sketch1.svg");
    const Dialog dialog =
        answerFileDialog(svg, [&] { emit window().browser()->exportSketchRequested(sketch->id(), "svg"); });
    EXPECT_EQ(dialog.title, "Export Sketch1");
    EXPECT_EQ(dialog.filter, "SVG drawing (*.svg)");
    EXPECT_EQ(QFileInfo(dialog.proposed).fileName(), "Sketch1.svg");
    EXPECT_EQ(toastText(), "Exported Sketch1.svg");
    const ProgramRun read = runPython(R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(' '.join(e.get('r') for e in root.iter() if e.tag.endswith('circle')))
)",
                                      {svg.toStdString()});
    ASSERT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output, "7.5\n") << "one circle of radius 7.5 mm";

    QString error;
    EXPECT_FALSE(window().writeSketchDrawing("Sketch9", file("x.dxf"), &error));
    EXPECT_EQ(error, "There's no sketch named Sketch9.");
    EXPECT_FALSE(window().writeSketchDrawing("Sketch9", file("x.dxf"), nullptr));
    {
        Modals modals;
        answerFileDialog(file("sketch.txt"), [&] { window().exportSketchDrawing("sketch1", "dxf"); });
        QApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !modals.boxes.empty(); }, cad::test::kStateWaitMs))
            << toastText().toStdString();
        ASSERT_EQ(modals.boxes.size(), 1u);
        EXPECT_EQ(modals.boxes[0], std::make_pair(QString("Export"), QString("Export as .dxf or .svg.")));
    }
    EXPECT_FALSE(fs::exists(folder->path() / "sketch.txt"));
}

}  // namespace cad::ui::test
