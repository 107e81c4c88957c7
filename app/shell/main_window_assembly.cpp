// The main window's assemblies: the Connect and Move Instance forms, Make Component, entering and
// leaving a component with the banner over the view and the Finish Component controls, another
// instance placed beside the last, links to files, and the object browser's assembly requests.
#include <algorithm>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>

#include "app/chrome/object_browser.h"
#include "app/forms/assembly_forms.h"
#include "app/forms/form_card.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "core/commands/reference_lists.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"

namespace cad::ui {
namespace {

/// The step between instances of a component without bodies, and the gap beside a body's box, mm.
constexpr double kEmptyComponentStep = 50.0;
constexpr double kInstanceGap = 20.0;

/// A display name made safe as a file name: no folder separators.
QString fileNameOf(const std::string& displayName)
{
    QString name = QString::fromStdString(displayName);
    name.replace('/', '_');
    name.replace('\\', '_');
    return name;
}

}  // namespace

void MainWindow::setupAssembly()
{
    hooks_.openConnectionForm = [this](const QString& name) { openConnectionForm(name.toStdString()); };
    hooks_.openMoveForm = [this](const QString& name) { openMoveForm(name.toStdString()); };
    hooks_.moveSelectedInstance = [this] {
        std::string instance;
        for (ObjectId id : selectedObjectIds()) {
            const DocumentObject* object = document_.findById(id);
            if (object != nullptr && object->typeName() == "Instance") {
                instance = object->name();
                break;
            }
        }
        openMoveForm(instance);
    };
    hooks_.makeComponentFromSelection = [this] { makeComponent(); };
    buildModeBanner();
    // The flat-pattern actions (and whatever was set before) first, then the component's controls.
    hooks_.refreshModeBanner = [this, previous = hooks_.refreshModeBanner] {
        if (previous) {
            previous();
        } else {
            updateFlatPatternActions();
        }
        refreshComponentBanner();
    };
}

void MainWindow::buildModeBanner()
{
    componentBanner_ = new QLabel(viewport_);
    componentBanner_->setObjectName("modeBanner");
    componentBanner_->setTextFormat(Qt::RichText);
    componentBanner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    componentBanner_->hide();
    if (browser_ == nullptr) {
        return;
    }
    // Each request names its row by ID; a row whose object has gone does nothing.
    const auto named = [this](ObjectId id) {
        const DocumentObject* object = document_.findById(id);
        return object != nullptr ? object->name() : std::string();
    };
    connect(browser_, &ObjectBrowser::makeComponentRequested, this, &MainWindow::makeComponent);
    connect(browser_, &ObjectBrowser::flatPatternRequested, this, [this, named](ObjectId id) {
        if (const std::string name = named(id); !name.empty()) editFlatPattern(name);
    });
    connect(browser_, &ObjectBrowser::exportFlatPatternRequested, this, [this, named](ObjectId id) {
        if (const std::string name = named(id); !name.empty()) openFlatPatternForm(name);
    });
    connect(browser_, &ObjectBrowser::editComponentRequested, this, &MainWindow::toggleComponentEditing);
    connect(browser_, &ObjectBrowser::addInstanceRequested, this, [this](ObjectId id) {
        if (const auto* component = dynamic_cast<const ComponentObject*>(document_.findById(id))) {
            addInstance(component->name());
        }
    });
    connect(browser_, &ObjectBrowser::groundRequested, this, [this, named](ObjectId id, bool grounded) {
        if (const std::string name = named(id); !name.empty()) {
            runCommand(CommandRecord("ground_instance").set("instance", name).set("grounded", grounded));
        }
    });
    connect(browser_, &ObjectBrowser::linkRequested, this, [this, named](ObjectId id) {
        if (const std::string name = named(id); !name.empty()) linkComponentToFile(name);
    });
    connect(browser_, &ObjectBrowser::embedRequested, this, [this, named](ObjectId id) {
        if (const std::string name = named(id); !name.empty()) {
            runCommand(CommandRecord("embed").set("component", name));
        }
    });
}

void MainWindow::openConnectionForm(const std::string& name)
{
    formCard_->form().setUnit(document_.lengthUnit());
    ui::openConnectionForm(*formCard_, name);
}

void MainWindow::openMoveForm(const std::string& instance)
{
    formCard_->form().setUnit(document_.lengthUnit());
    ui::openMoveForm(*formCard_, instance);
}

std::vector<ObjectId> MainWindow::selectedGeometry() const
{
    std::vector<ObjectId> ids;
    const auto add = [this, &ids](ObjectId id) {
        if (dynamic_cast<const GeometryObject*>(document_.findById(id)) != nullptr &&
            std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(id);
        }
    };
    if (hooks_.browserSelection) {
        for (ObjectId id : hooks_.browserSelection()) {
            add(id);
        }
    }
    for (const SelectionEntry& entry : presenter_->selection()) {
        add(entry.objectId);
    }
    return ids;
}

void MainWindow::makeComponent()
{
    std::vector<std::string> bodies;
    for (ObjectId id : selectedGeometry()) {
        const DocumentObject* body = document_.findById(id);
        if (body->component().empty()) {
            bodies.push_back(body->name());
        }
    }
    if (bodies.empty()) {
        showToast(tr("Select the bodies that make the component first"));
        return;
    }
    runCommand(CommandRecord("make_component").set("bodies", joinReferences(bodies)));
}

void MainWindow::toggleComponentEditing(ObjectId id)
{
    const DocumentObject* object = document_.findById(id);
    if (object == nullptr) {
        return;
    }
    const std::string component =
        object->name() == document_.activeComponent() ? std::string() : object->name();
    runCommand(CommandRecord("edit_component").set("component", component));
    refreshModeBanner();
}

void MainWindow::addInstance(const std::string& componentName)
{
    const auto* component = document_.findAs<ComponentObject>(componentName);
    if (component == nullptr) {
        return;
    }
    double step = kEmptyComponentStep;
    Bnd_Box box;
    BRepBndLib::Add(componentShape(document_, *component, gp_Trsf()), box, Standard_True);
    if (!box.IsVoid()) {
        double xmin = 0.0, ymin = 0.0, zmin = 0.0, xmax = 0.0, ymax = 0.0, zmax = 0.0;
        box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
        // The box is widened by the shapes' tolerance; the step is the bodies' own width.
        step = xmax - xmin - 2.0 * box.GetGap() + kInstanceGap;
    }
    const std::vector<InstanceObject*> instances = componentInstances(document_.objects(), component->name());
    const double x = instances.empty() ? 0.0 : instances.back()->placement.TranslationPart().X() + step;
    runCommand(CommandRecord("add_instance").set("component", component->name()).set("x", x));
}

void MainWindow::linkComponentToFile(const std::string& name)
{
    const DocumentObject* object = document_.objectNamed(name);
    if (object == nullptr) {
        return;
    }
    const QString folder = currentPath_.isEmpty() ? QDir::homePath() : QFileInfo(currentPath_).absolutePath();
    // A label such as "a/../b" names a file in the folder, not a way out of it.
    const QString proposed = QDir(folder).filePath(fileNameOf(object->displayName()) + ".ksd");
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Link %1 to a File").arg(QString::fromStdString(object->displayName())), proposed,
        tr("KestravaCAD project (*.ksd)"));
    if (path.isEmpty()) {
        return;
    }
    runCommand(CommandRecord("link_to_file").set("component", name).set("path", path.toUtf8().toStdString()));
}

void MainWindow::refreshModeBanner()
{
    if (hooks_.refreshModeBanner) {
        hooks_.refreshModeBanner();
    }
}

void MainWindow::refreshComponentBanner()
{
    if (componentBanner_ == nullptr || actions_.finishComponent == nullptr) {
        return;
    }
    const std::string& active = document_.activeComponent();
    const bool editing = !active.empty();
    actions_.finishComponent->setVisible(editing);
    if (finishComponentButton_ != nullptr) {
        finishComponentButton_->setVisible(editing);
    }
    if (!editing) {
        componentBanner_->hide();
    } else {
        const DocumentObject* component = document_.objectNamed(active);
        const QString name = component != nullptr
                                 ? QString::fromStdString(component->displayName()).toHtmlEscaped()
                                 : QString();
        componentBanner_->setText(
            tr("<span style='color:#05aa3d;font-weight:700'>COMPONENT</span>&nbsp; %1 &nbsp;\u00b7&nbsp; "
               "<span style='color:#8b97a5'>new work goes into it \u00b7 Finish Component to return</span>")
                .arg(name));
        componentBanner_->show();
    }
    layoutOverlays();
}

}  // namespace cad::ui
