// The object browser's rows: where each object's row goes, its texts, tooltip, icon and eye, the
// folders shown only while they hold a shown row, and the rows kept in step with the document.
#include "app/chrome/object_browser.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QHeaderView>
#include <QMenu>

#include "app/chrome/icon.h"
#include "app/chrome/plain_text.h"
#include "core/cam/cam_objects.h"
#include "core/document/assembly_objects.h"
#include "core/document/consumed_tools.h"
#include "core/document/document.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/sketch_object.h"
#include "core/modelling_commands/feature_specs.h"
#include "core/sheetmetal/sheet_rules.h"

namespace cad::ui {
namespace {

const QColor kErrorRed(224, 106, 106);
const QColor kHiddenGrey(110, 120, 132);
constexpr int kEyeColumnWidth = 24;

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// Document texts reach the tooltip as plain text: a label or message holding markup shows as
/// written and loads nothing.
QString plainToolTip(const QString& text)
{
    return literalText(text);
}

bool isBody(const DocumentObject& object)
{
    return dynamic_cast<const GeometryObject*>(&object) != nullptr;
}

bool isSketch(const DocumentObject& object)
{
    return dynamic_cast<const SketchObject*>(&object) != nullptr;
}

bool isFeature(const DocumentObject& object)
{
    return dynamic_cast<const FeatureObject*>(&object) != nullptr;
}

/// Whether the body's last Fold (its features in history order) is open: its flat pattern is
/// being worked on.
bool flatPatternOpen(const Document& document, const GeometryObject& body)
{
    bool open = false;
    for (const std::string& name : body.features()) {
        const auto* fold = dynamic_cast<const ParamFeature*>(document.findMatching(
            name, [](const DocumentObject& o) { return dynamic_cast<const ParamFeature*>(&o) != nullptr; }));
        if (fold == nullptr || fold->kind() != "Fold") {
            continue;
        }
        const Json& params = fold->params();
        const auto found = params.is_object() ? params.find("open") : params.end();
        open = params.is_object() && found != params.end() && found->is_boolean() && found->get<bool>();
    }
    return open;
}

ObjectId idOf(const QTreeWidgetItem* row, int role)
{
    const QVariant value = row->data(0, role);
    return value.isValid() ? value.value<qint64>() : 0;
}

}  // namespace

ObjectBrowser::ObjectBrowser(Document& document, QWidget* parent) : QTreeWidget(parent), document_(document)
{
    setObjectName(QStringLiteral("browserTree"));
    setHeaderHidden(true);
    setColumnCount(2);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::Fixed);
    header()->resizeSection(1, kEyeColumnWidth);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformRowHeights(true);
    setAnimated(true);
    setIndentation(14);
    setIconSize(QSize(16, 16));
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setContextMenuPolicy(Qt::CustomContextMenu);

    root_ = new QTreeWidgetItem(this);
    root_->setText(0, tr("Untitled"));
    root_->setIcon(0, flatIcon(QStringLiteral("document")));
    root_->setFlags(Qt::ItemIsEnabled);
    const char* const names[FolderCount] = {
        QT_TR_NOOP("Components"), QT_TR_NOOP("Instances"), QT_TR_NOOP("Connections"), QT_TR_NOOP("Planes"),
        QT_TR_NOOP("Analysis"),   QT_TR_NOOP("Scans"),     QT_TR_NOOP("Canvases"),    QT_TR_NOOP("Sketches"),
        QT_TR_NOOP("Bodies"),     QT_TR_NOOP("Setups")};
    for (int folder = 0; folder < FolderCount; ++folder) {
        folders_[folder] = makeFolder(static_cast<Folder>(folder), tr(names[folder]));
    }
    holder_ = new QTreeWidgetItem();
    expandAll();

    connect(this, &QTreeWidget::itemChanged, this, &ObjectBrowser::onItemChanged);
    connect(this, &QWidget::customContextMenuRequested, this, &ObjectBrowser::showMenu);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &ObjectBrowser::onItemDoubleClicked);
    connect(this, &QTreeWidget::itemClicked, this, &ObjectBrowser::onItemClicked);
    connect(this, &QTreeWidget::itemExpanded, this, &ObjectBrowser::contentHeightChanged);
    connect(this, &QTreeWidget::itemCollapsed, this, &ObjectBrowser::contentHeightChanged);
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!syncing_) {
            emit userSelectionChanged();
        }
    });

    document_.addObserver(this);
    for (const auto& object : document_.objects()) {
        objectAdded(*object);
    }
    refreshHiddenRows();
}

ObjectBrowser::~ObjectBrowser()
{
    document_.removeObserver(this);
    delete holder_;
}

QTreeWidgetItem* ObjectBrowser::makeFolder(Folder folder, const QString& text)
{
    auto* row = new QTreeWidgetItem(root_);
    row->setText(0, text);
    row->setIcon(0, flatIcon(QStringLiteral("folder")));
    row->setFlags(Qt::ItemIsEnabled);
    row->setHidden(true);
    (void)folder;
    return row;
}

bool ObjectBrowser::isFolder(const QTreeWidgetItem* row) const
{
    return row != nullptr && row->parent() == root_;
}

bool ObjectBrowser::hasFolderEye(const QTreeWidgetItem* row) const
{
    return row == folders_[Planes] || row == folders_[Analysis] || row == folders_[Canvases] ||
           row == folders_[Sketches] || row == folders_[Bodies];
}

const DocumentObject* ObjectBrowser::objectOf(const QTreeWidgetItem* row) const
{
    if (row == nullptr || !row->data(0, ObjectIdRole).isValid()) {
        return nullptr;
    }
    return document_.findById(idOf(row, ObjectIdRole));
}

QTreeWidgetItem* ObjectBrowser::flatPatternRow(const QTreeWidgetItem* bodyRow)
{
    for (int i = bodyRow->childCount() - 1; i >= 0; --i) {
        if (bodyRow->child(i)->data(0, FlatPatternRole).isValid()) {
            return bodyRow->child(i);
        }
    }
    return nullptr;
}

QTreeWidgetItem* ObjectBrowser::parentFor(const DocumentObject& object) const
{
    const std::string_view type = object.typeName();
    if (type == "Component" && object.component().empty()) {
        return folders_[Components];
    }
    if (type == "Connection") {
        return folders_[Connections];
    }
    if (!object.component().empty()) {
        const DocumentObject* owner = document_.objectNamed(object.component());
        if (owner != nullptr && owner->typeName() == "Component" && owner != &object) {
            if (QTreeWidgetItem* row = rowOf(owner->id())) {
                return row;
            }
        }
    }
    if (type == "Instance") {
        return folders_[Instances];
    }
    if (type == "Component") {
        return folders_[Components];
    }
    if (isBody(object)) {
        return folders_[Bodies];
    }
    if (isSketch(object)) {
        return folders_[Sketches];
    }
    if (isFeature(object) || type == "PatternSet") {
        return nullptr;
    }
    if (type == "Plane") return folders_[Planes];
    if (type == "Section" || type == "Deviation") return folders_[Analysis];
    if (type == "Scan" || type == "Extract") return folders_[Scans];
    if (type == "Canvas") return folders_[Canvases];
    if (dynamic_cast<const CamSetup*>(&object) != nullptr) {
        return folders_[Setups];
    }
    if (const auto* operation = dynamic_cast<const CamOperation*>(&object)) {
        const DocumentObject* setup = document_.objectNamed(operation->setupName());
        if (setup != nullptr && dynamic_cast<const CamSetup*>(setup) != nullptr) {
            if (QTreeWidgetItem* row = rowOf(setup->id())) {
                return row;
            }
        }
        return folders_[Setups];
    }
    return nullptr;
}

QTreeWidgetItem* ObjectBrowser::homeFolder(const DocumentObject& object) const
{
    const std::string_view type = object.typeName();
    if (isBody(object)) return folders_[Bodies];
    if (isSketch(object)) return folders_[Sketches];
    if (type == "Plane") return folders_[Planes];
    if (type == "Section" || type == "Deviation") return folders_[Analysis];
    if (type == "Scan" || type == "Extract") return folders_[Scans];
    if (type == "Canvas") return folders_[Canvases];
    if (type == "Instance") return folders_[Instances];
    return nullptr;
}

namespace {

QString rowIcon(const DocumentObject& object, const QTreeWidgetItem* parent,
                const std::array<QTreeWidgetItem*, ObjectBrowser::FolderCount>& folders)
{
    if (parent == folders[ObjectBrowser::Bodies]) return QStringLiteral("body");
    if (parent == folders[ObjectBrowser::Sketches]) return QStringLiteral("sketch");
    if (parent == folders[ObjectBrowser::Planes]) return QStringLiteral("plane");
    const QString type = qs(object.typeName());
    if (type == "Deviation") return QStringLiteral("deviation");
    if (type == "PatternSet") return QStringLiteral("pattern-rect");
    if (type == "Scan") return QStringLiteral("scan");
    if (type == "Extract") return QStringLiteral("fit");
    if (parent == folders[ObjectBrowser::Analysis]) return QStringLiteral("section");
    if (parent == folders[ObjectBrowser::Canvases]) return QStringLiteral("canvas");
    if (const FeatureSpec* spec = findFeatureSpec(object.typeName());
        spec != nullptr && !spec->icon.empty()) {
        if (const QString named = qs(spec->icon); !flatIcon(named).isNull()) {
            return named;
        }
    }
    const QString lower = type.toLower();
    return flatIcon(lower).isNull() ? QStringLiteral("extrude") : lower;
}

}  // namespace

void ObjectBrowser::objectAdded(const DocumentObject& object)
{
    QTreeWidgetItem* parent = parentFor(object);
    if (parent == nullptr) {
        if (object.typeName() == "Combine") {
            refreshHiddenRows();
        }
        return;
    }
    // Among the parent's rows, after those of the objects before it in document order.
    int position = 0;
    const auto& objects = document_.objects();
    if (!objects.empty() && objects.back().get() == &object) {
        // Appended, as when a document is opened: after every row there is.
        position = parent->childCount();
    } else {
        for (const auto& before : objects) {
            if (before.get() == &object) {
                break;
            }
            const QTreeWidgetItem* row = rowOf(before->id());
            if (row != nullptr && row->parent() == parent) {
                ++position;
            }
        }
    }

    const bool wasSyncing = std::exchange(syncing_, true);
    auto* row = new QTreeWidgetItem();
    row->setData(0, ObjectIdRole, QVariant::fromValue<qint64>(object.id()));
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    row->setIcon(0, flatIcon(rowIcon(object, parent, folders_)));
    writeTexts(row, object);
    parent->insertChild(std::min(position, parent->childCount()), row);
    setEye(row, object.visible());
    parent->setExpanded(true);
    rows_.insert(object.id(), row);
    syncing_ = wasSyncing;

    if (dynamic_cast<const CamSetup*>(&object) != nullptr) {
        for (const CamOperation* operation : operationsOfSetup(document_, object.name())) {
            if (QTreeWidgetItem* child = rowOf(operation->id()); child != nullptr && child->parent() != row) {
                reparent(child, row);
            }
        }
        row->setExpanded(true);
    } else if (object.typeName() == "Component") {
        for (const auto& member : objects) {
            if (member->component() == object.name() && member.get() != &object) {
                if (QTreeWidgetItem* child = rowOf(member->id());
                    child != nullptr && child->parent() != row) {
                    reparent(child, row);
                }
            }
        }
        row->setExpanded(true);
    }
    if (object.typeName() == "Combine") {
        refreshHiddenRows();
    } else if (isBody(object)) {
        applyConsumed(row, consumedSet().count(object.name()) > 0);
        refreshFolders();
    } else {
        refreshFolders();
    }
    objectChanged(object);
    emit contentHeightChanged();
}

void ObjectBrowser::objectRemoved(const DocumentObject& object)
{
    removing_ = object.name();
    if (object.typeName() == "Combine") {
        refreshHiddenRows();
    }
    if (QTreeWidgetItem* row = rowOf(object.id())) {
        const bool wasSyncing = std::exchange(syncing_, true);
        for (int i = row->childCount() - 1; i >= 0; --i) {
            if (row->child(i)->data(0, FlatPatternRole).isValid()) {
                delete row->takeChild(i);
            }
        }
        while (row->childCount() > 0) {
            QTreeWidgetItem* child = row->takeChild(0);
            const DocumentObject* member = objectOf(child);
            QTreeWidgetItem* home = member != nullptr ? homeFolder(*member) : nullptr;
            (home != nullptr ? home : holder_)->addChild(child);
            if (home != nullptr) {
                home->setExpanded(true);
                child->setHidden(child->data(0, ConsumedRole).toBool());
            }
        }
        rows_.remove(object.id());
        delete row;
        syncing_ = wasSyncing;
        refreshFolders();
        emit contentHeightChanged();
    }
    removing_.clear();
}

void ObjectBrowser::reparent(QTreeWidgetItem* row, QTreeWidgetItem* parent)
{
    const bool wasSyncing = std::exchange(syncing_, true);
    const bool selected = row->isSelected();
    if (QTreeWidgetItem* old = row->parent()) {
        old->removeChild(row);
    }
    parent->addChild(row);
    parent->setExpanded(true);
    row->setHidden(row->data(0, ConsumedRole).toBool());
    row->setSelected(selected);
    syncing_ = wasSyncing;
    refreshFolders();
    emit contentHeightChanged();
}

void ObjectBrowser::objectChanged(const DocumentObject& object)
{
    QTreeWidgetItem* row = rowOf(object.id());
    if (row == nullptr && !object.component().empty() && parentFor(object) != nullptr) {
        // A feature that joined a component since it was added: its row appears now.
        objectAdded(object);
        return;
    }
    if (row != nullptr) {
        QTreeWidgetItem* parent = parentFor(object);
        if (parent != nullptr && parent != row->parent()) {
            reparent(row, parent);
        }
    }
    if (object.typeName() == "Combine") {
        refreshHiddenRows();
    }
    if (const auto* body = dynamic_cast<const GeometryObject*>(&object); body != nullptr && row != nullptr) {
        updateFlatPatternRow(row, *body);
    }
    if (row == nullptr) {
        return;
    }
    const bool wasSyncing = std::exchange(syncing_, true);
    writeTexts(row, object);
    // Every row's eye follows the object, connections and features included.
    setEye(row, object.visible());
    if (const auto* connection = dynamic_cast<const ConnectionObject*>(&object)) {
        setErrorColour(row, connection->error);
    } else if (const auto* setup = dynamic_cast<const CamSetup*>(&object)) {
        row->setIcon(0, flatIcon(QStringLiteral("setup")));
        setErrorColour(row, setup->error);
    } else if (const auto* operation = dynamic_cast<const CamOperation*>(&object)) {
        const QString strategy = qs(operation->strategyName());
        const QIcon named = flatIcon(strategy);
        row->setIcon(0, named.isNull() ? flatIcon(QStringLiteral("extrude")) : named);
        setErrorColour(row, operation->error);
    } else if (const auto* feature = dynamic_cast<const FeatureObject*>(&object)) {
        setErrorColour(row, feature->error());
    }
    syncing_ = wasSyncing;
    updateFolderEyes();
}

void ObjectBrowser::settingsChanged()
{
    for (const auto& object : document_.objects()) {
        if (object->typeName() == "Component") {
            objectChanged(*object);
        }
    }
}

void ObjectBrowser::writeTexts(QTreeWidgetItem* row, const DocumentObject& object)
{
    const QString display = qs(object.displayName());
    QString text = display;
    QString tip = object.label().empty()
                      ? qs(object.typeName())
                      : QStringLiteral("%1 \u00b7 %2").arg(qs(object.typeName()), qs(object.name()));
    bool bold = false;
    if (const auto* instance = dynamic_cast<const InstanceObject*>(&object)) {
        text = qs(instanceDisplayName(document_, *instance));
        if (instance->grounded) {
            text += QStringLiteral("  \u2693");
        }
        tip = tr("Instance \u00b7 %1").arg(qs(object.name()));
        if (!instance->placedBy.empty()) {
            tip += tr("\nHeld by %1").arg(qs(instance->placedBy));
        }
        if (!instance->connectionError.empty()) {
            tip += QLatin1Char('\n') + qs(instance->connectionError);
        }
    } else if (const auto* component = dynamic_cast<const ComponentObject*>(&object)) {
        bold = document_.activeComponent() == object.name();
        tip = tr("Component \u00b7 %1").arg(qs(object.name()));
        if (component->link()) {
            text += QStringLiteral("  \u2197");
            tip += tr("\nLinked to %1").arg(qs(component->link()->path));
            if (!component->link()->state.empty()) {
                tip += QStringLiteral(" (%1)").arg(qs(component->link()->state));
            }
        }
        if (bold) {
            text += tr("  (editing)");
        }
    } else if (const auto* connection = dynamic_cast<const ConnectionObject*>(&object)) {
        if (!connection->error.empty()) {
            tip = qs(connection->error);
        } else {
            const Json& params = connection->params();
            const auto type = params.is_object() ? params.find("type") : params.end();
            const QString kind = params.is_object() && type != params.end() && type->is_string()
                                     ? qs(type->get<std::string>())
                                     : QStringLiteral("fixed");
            tip = tr("%1 connection: %2 to %3").arg(kind, qs(connection->second()), qs(connection->first()));
        }
    } else if (const auto* setup = dynamic_cast<const CamSetup*>(&object)) {
        tip = setup->error.empty() ? tr("Setup \u00b7 %1").arg(qs(object.name())) : qs(setup->error);
    } else if (const auto* operation = dynamic_cast<const CamOperation*>(&object)) {
        tip = !operation->error.empty() ? qs(operation->error)
                                        : QStringLiteral("%1 \u00b7 T%2 %3 \u00b7 %4 rpm")
                                              .arg(qs(operation->strategyName()))
                                              .arg(operation->output.tool.number)
                                              .arg(qs(operation->output.tool.description))
                                              .arg(std::llround(operation->output.rpm));
    } else if (const auto* feature = dynamic_cast<const FeatureObject*>(&object);
               feature != nullptr && !feature->error().empty()) {
        tip = qs(feature->error());
    }
    if (row->text(0) != text) {
        row->setText(0, text);
    }
    row->setToolTip(0, plainToolTip(tip));
    QFont font = row->font(0);
    if (font.bold() != bold) {
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
        row->setFont(0, font);
    }
}

void ObjectBrowser::setEye(QTreeWidgetItem* row, bool visible)
{
    if (row->data(0, VisibleRole).isValid() && row->data(0, VisibleRole).toBool() == visible) {
        return;
    }
    row->setData(0, VisibleRole, visible);
    row->setIcon(1, flatIcon(visible ? QStringLiteral("eye") : QStringLiteral("eye-off")));
    row->setToolTip(1, visible ? tr("Hide") : tr("Show"));
    if (visible) {
        row->setData(0, Qt::ForegroundRole, QVariant());
    } else {
        row->setForeground(0, kHiddenGrey);
    }
}

void ObjectBrowser::setErrorColour(QTreeWidgetItem* row, const std::string& error)
{
    if (!error.empty()) {
        row->setForeground(0, kErrorRed);
    } else if (row->data(0, VisibleRole).toBool()) {
        row->setData(0, Qt::ForegroundRole, QVariant());
    } else {
        row->setForeground(0, kHiddenGrey);
    }
}

void ObjectBrowser::updateFlatPatternRow(QTreeWidgetItem* row, const DocumentObject& object)
{
    const auto& body = static_cast<const GeometryObject&>(object);
    QTreeWidgetItem* flat = flatPatternRow(row);
    const bool sheetMetal = sheetRulesOfBody(document_, body).has_value();
    const bool wasSyncing = std::exchange(syncing_, true);
    if (!sheetMetal) {
        delete flat;
        syncing_ = wasSyncing;
        return;
    }
    const bool made = flat == nullptr;
    if (made) {
        flat = new QTreeWidgetItem();
        flat->setData(0, FlatPatternRole, QVariant::fromValue<qint64>(object.id()));
        flat->setIcon(0, flatIcon(QStringLiteral("flat-pattern")));
        flat->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        row->addChild(flat);
    }
    const bool open = flatPatternOpen(document_, body);
    flat->setText(0, open ? tr("Flat Pattern  (editing)") : tr("Flat Pattern"));
    flat->setToolTip(0, open ? tr("Double-click to fold it back up") : tr("Double-click to work on it flat"));
    QFont font = flat->font(0);
    font.setWeight(open ? QFont::Bold : QFont::Normal);
    flat->setFont(0, font);
    syncing_ = wasSyncing;
    if (made) {
        emit contentHeightChanged();
    }
}

void ObjectBrowser::applyConsumed(QTreeWidgetItem* row, bool consumed)
{
    if (row->data(0, ConsumedRole).toBool() != consumed) {
        row->setData(0, ConsumedRole, consumed);
    }
    if (row->isHidden() != consumed) {
        row->setHidden(consumed);
    }
}

const std::unordered_set<std::string>& ObjectBrowser::consumedSet()
{
    if (!consumedKnown_) {
        consumed_ = consumedTools(document_, removing_);
        consumedKnown_ = true;
    }
    return consumed_;
}

void ObjectBrowser::refreshHiddenRows()
{
    std::unordered_set<std::string> consumed = consumedTools(document_, removing_);
    const auto apply = [this, &consumed](const std::string& name) {
        if (const DocumentObject* object = document_.objectNamed(name);
            object != nullptr && isBody(*object)) {
            if (QTreeWidgetItem* row = rowOf(object->id())) {
                applyConsumed(row, consumed.count(name) > 0);
            }
        }
    };
    if (consumedKnown_) {
        // Only the bodies whose state may change: those used up before or now.
        for (const std::string& name : consumed_) {
            apply(name);
        }
        for (const std::string& name : consumed) {
            apply(name);
        }
    } else {
        for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) {
            const DocumentObject* object = document_.findById(it.key());
            if (object != nullptr && isBody(*object)) {
                applyConsumed(it.value(), consumed.count(object->name()) > 0);
            }
        }
    }
    // A set that disregards a Combine being removed is the set once it has gone.
    consumedKnown_ = true;
    consumed_ = std::move(consumed);
    refreshFolders();
}

void ObjectBrowser::refreshFolders()
{
    for (QTreeWidgetItem* folder : folders_) {
        bool shown = false;
        for (int i = 0; i < folder->childCount() && !shown; ++i) {
            shown = !folder->child(i)->data(0, ConsumedRole).toBool();
        }
        if (folder->isHidden() == shown) {
            folder->setHidden(!shown);
        }
    }
    updateFolderEyes();
}

void ObjectBrowser::updateFolderEyes()
{
    for (QTreeWidgetItem* folder :
         {folders_[Planes], folders_[Analysis], folders_[Canvases], folders_[Sketches], folders_[Bodies]}) {
        bool any = false;
        for (int i = 0; i < folder->childCount() && !any; ++i) {
            any = folder->child(i)->data(0, VisibleRole).toBool();
        }
        const QVariant was = folder->data(1, Qt::UserRole);
        if (was.isValid() && was.toBool() == any) {
            continue;
        }
        folder->setData(1, Qt::UserRole, any);
        folder->setIcon(1, flatIcon(any ? QStringLiteral("eye") : QStringLiteral("eye-off")));
        folder->setToolTip(1, any ? tr("Hide all") : tr("Show all"));
    }
}

std::vector<ObjectId> ObjectBrowser::selectedObjects() const
{
    std::vector<ObjectId> ids;
    for (const QTreeWidgetItem* row : selectedItems()) {
        if (row->data(0, ObjectIdRole).isValid()) {
            ids.push_back(idOf(row, ObjectIdRole));
        }
    }
    return ids;
}

void ObjectBrowser::selectObjects(const std::vector<ObjectId>& ids)
{
    const bool wasSyncing = std::exchange(syncing_, true);
    clearSelection();
    for (ObjectId id : ids) {
        if (QTreeWidgetItem* row = rowOf(id)) {
            row->setSelected(true);
            scrollToItem(row);
        }
    }
    syncing_ = wasSyncing;
}

void ObjectBrowser::setDocumentName(const QString& name)
{
    root_->setText(0, name);
}

int ObjectBrowser::contentHeight() const
{
    int rowsShown = 0;
    int tallest = 24;
    // The root and every shown row whose ancestors are all expanded.
    std::vector<const QTreeWidgetItem*> open{root_};
    ++rowsShown;
    tallest = std::max(tallest, visualItemRect(root_).height());
    while (!open.empty()) {
        const QTreeWidgetItem* row = open.back();
        open.pop_back();
        if (!row->isExpanded()) {
            continue;
        }
        for (int i = 0; i < row->childCount(); ++i) {
            const QTreeWidgetItem* child = row->child(i);
            if (child->isHidden()) {
                continue;
            }
            ++rowsShown;
            open.push_back(child);
        }
    }
    if (rowsShown > 1) {
        tallest = std::max(tallest, sizeHintForRow(0));
    }
    return rowsShown * tallest + 12;
}

void ObjectBrowser::onItemChanged(QTreeWidgetItem* row, int column)
{
    if (syncing_ || column != 0) {
        return;
    }
    const DocumentObject* object = objectOf(row);
    if (object == nullptr) {
        return;
    }
    const QString edited = row->text(0).trimmed();
    if (edited == qs(object->displayName())) {
        // Back to the display text exactly (blanks around it go).
        const bool wasSyncing = std::exchange(syncing_, true);
        writeTexts(row, *object);
        syncing_ = wasSyncing;
        return;
    }
    const ObjectId id = object->id();
    const bool wasSyncing = std::exchange(syncing_, true);
    writeTexts(row, *object);
    syncing_ = wasSyncing;
    emit renameRequested(id, edited);
}

void ObjectBrowser::onItemClicked(QTreeWidgetItem* row, int column)
{
    const bool objectRow = row->data(0, ObjectIdRole).isValid();
    if (column == 1 && (objectRow || hasFolderEye(row))) {
        std::vector<ObjectId> ids;
        bool anyVisible = false;
        const auto collect = [&](const QTreeWidgetItem* item) {
            if (const DocumentObject* object = objectOf(item)) {
                ids.push_back(object->id());
                anyVisible = anyVisible || object->visible();
            }
        };
        if (objectRow) {
            collect(row);
        } else {
            for (int i = 0; i < row->childCount(); ++i) {
                collect(row->child(i));
            }
        }
        if (!ids.empty()) {
            emit visibilityRequested(ids, !anyVisible);
        }
        return;
    }
    if (objectRow) {
        emit objectClicked(idOf(row, ObjectIdRole));
    }
}

void ObjectBrowser::onItemDoubleClicked(QTreeWidgetItem* row, int /*column*/)
{
    if (row->data(0, FlatPatternRole).isValid()) {
        emit flatPatternRequested(idOf(row, FlatPatternRole));
    } else if (row->data(0, ObjectIdRole).isValid()) {
        emit objectActivated(idOf(row, ObjectIdRole));
    }
}

void ObjectBrowser::showMenu(const QPoint& position)
{
    QMenu* menu = menuFor(position);
    if (menu == nullptr) {
        return;
    }
    menu->exec(viewport()->mapToGlobal(position));
    delete menu;
}

}  // namespace cad::ui
