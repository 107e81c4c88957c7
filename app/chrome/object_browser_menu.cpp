// The object browser's context menu: the entries for the kind of object under the pointer, each
// emitting the browser's signal for it; a flat-pattern row has its own two.
#include <QMenu>

#include "app/chrome/object_browser.h"
#include "core/cam/cam_objects.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"

namespace cad::ui {

QMenu* ObjectBrowser::menuFor(const QPoint& position)
{
    QTreeWidgetItem* row = itemAt(position);
    if (row == nullptr) {
        return nullptr;
    }
    auto* menu = new QMenu(this);
    const auto add = [menu](const QString& text, const char* objectName, auto&& emitIt) {
        QAction* action = menu->addAction(text);
        if (objectName != nullptr) {
            action->setObjectName(QString::fromLatin1(objectName));
        }
        QObject::connect(action, &QAction::triggered, menu, emitIt);
        return action;
    };

    if (row->data(0, FlatPatternRole).isValid()) {
        const ObjectId body = row->data(0, FlatPatternRole).value<qint64>();
        add(row->font(0).bold() ? tr("Finish Flat Pattern") : tr("Edit Flat Pattern"), "editFlatPatternRow",
            [this, body] { emit flatPatternRequested(body); });
        add(tr("Export Flat Pattern..."), nullptr, [this, body] { emit exportFlatPatternRequested(body); });
        return menu;
    }
    if (!row->data(0, ObjectIdRole).isValid()) {
        delete menu;
        return nullptr;
    }
    const ObjectId id = row->data(0, ObjectIdRole).value<qint64>();
    const DocumentObject* object = document_.findById(id);
    const std::string_view type = object != nullptr ? object->typeName() : std::string_view();
    const bool body = dynamic_cast<const GeometryObject*>(object) != nullptr;
    const bool sketch = dynamic_cast<const SketchObject*>(object) != nullptr;
    const bool setup = dynamic_cast<const CamSetup*>(object) != nullptr;
    const auto* component = dynamic_cast<const ComponentObject*>(object);
    const auto* instance = dynamic_cast<const InstanceObject*>(object);

    const bool editable = dynamic_cast<const FeatureObject*>(object) != nullptr || sketch || setup ||
                          dynamic_cast<const CamOperation*>(object) != nullptr || type == "Plane" ||
                          type == "Section" || type == "Deviation" || type == "PatternSet" ||
                          type == "Instance" || type == "Connection" || type == "Canvas";
    if (editable) {
        add(tr("Edit"), "editObject", [this, id] { emit objectActivated(id); });
    }
    add(tr("Rename"), nullptr, [this, row] { editItem(row, 0); });
    add(tr("Delete"), "deleteObject", [this, id] { emit deleteRequested(id); });
    if (object == nullptr) {
        return menu;
    }
    if (body && object->component().empty()) {
        add(tr("Make Component"), nullptr, [this] { emit makeComponentRequested(); });
    }
    if (setup) {
        add(tr("Post..."), nullptr, [this, id] { emit postRequested(id); });
    }
    if (component != nullptr) {
        if (!component->link()) {
            add(document_.activeComponent() == object->name() ? tr("Finish Editing") : tr("Edit Component"),
                nullptr, [this, id] { emit editComponentRequested(id); });
        }
        add(tr("Add Instance"), nullptr, [this, id] { emit addInstanceRequested(id); });
        menu->addSeparator();
        if (component->link()) {
            add(tr("Embed"), nullptr, [this, id] { emit embedRequested(id); });
        } else {
            add(tr("Link to File..."), nullptr, [this, id] { emit linkRequested(id); });
        }
    }
    if (instance != nullptr) {
        const bool grounded = instance->grounded;
        add(grounded ? tr("Release") : tr("Ground"), nullptr,
            [this, id, grounded] { emit groundRequested(id, !grounded); });
        if (const DocumentObject* owner = document_.objectNamed(instance->componentId)) {
            const ObjectId ownerId = owner->id();
            add(tr("Add Instance"), nullptr, [this, ownerId] { emit addInstanceRequested(ownerId); });
        }
    }
    if (body || component != nullptr) {
        menu->addSeparator();
        add(tr("Physical Material..."), "objectMaterial", [this, id] { emit looksRequested(id, true); });
        add(tr("Appearance..."), "objectAppearance", [this, id] { emit looksRequested(id, false); });
    }
    if (body) {
        add(tr("Properties..."), "objectProperties", [this, id] { emit propertiesRequested(id); });
        menu->addSeparator();
        add(tr("Export Flat as DXF..."), nullptr,
            [this, id] { emit exportFlatRequested(id, QStringLiteral("dxf")); });
        add(tr("Export Flat as SVG..."), nullptr,
            [this, id] { emit exportFlatRequested(id, QStringLiteral("svg")); });
        add(tr("Export as STEP..."), nullptr,
            [this, id] { emit exportModelRequested(id, QStringLiteral("step")); });
        add(tr("Export as STL..."), nullptr,
            [this, id] { emit exportModelRequested(id, QStringLiteral("stl")); });
    }
    if (sketch) {
        add(tr("Save as Footprint..."), nullptr, [this, id] { emit saveFootprintRequested(id); });
        menu->addSeparator();
        add(tr("Export as DXF..."), nullptr,
            [this, id] { emit exportSketchRequested(id, QStringLiteral("dxf")); });
        add(tr("Export as SVG..."), nullptr,
            [this, id] { emit exportSketchRequested(id, QStringLiteral("svg")); });
    }
    return menu;
}

}  // namespace cad::ui
