// The object browser: the document's objects as a tree under fixed folders, kept in step with the
// document as its observer, with an eye column, in-place renaming and a menu per kind of object.
// It changes nothing itself: every user action is one of its signals, which the window turns
// into a command or an editor.
#pragma once

#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include <QHash>
#include <QString>
#include <QTreeWidget>

#include "core/document/document_object.h"

namespace cad {
class Document;
}

namespace cad::ui {

class ObjectBrowser : public QTreeWidget, public DocumentObserver {
    Q_OBJECT

public:
    /// Item data of column 0.
    enum Role : int {
        ObjectIdRole = Qt::UserRole + 1,     ///< the object's id (object rows)
        VisibleRole = Qt::UserRole + 2,      ///< whether the row's eye is open (object rows)
        ConsumedRole = Qt::UserRole + 3,     ///< a body used up by a Combine: its row is hidden
        FlatPatternRole = Qt::UserRole + 7,  ///< the body's id (the flat-pattern row)
    };
    /// The folders under the root, in their order.
    enum Folder : int {
        Components,
        Instances,
        Connections,
        Planes,
        Analysis,
        Scans,
        Canvases,
        Sketches,
        Bodies,
        Setups,
        FolderCount
    };

    /// Builds the tree of `document`'s objects and observes it until destroyed.
    ObjectBrowser(Document& document, QWidget* parent = nullptr);
    ~ObjectBrowser() override;

    /// The ids of the selected object rows, in the tree's order of its selection.
    std::vector<ObjectId> selectedObjects() const;
    /// Selects exactly the rows of `ids` (scrolling each into view) without emitting
    /// `userSelectionChanged`.
    void selectObjects(const std::vector<ObjectId>& ids);
    /// The root row's text: the document's file name, or "Untitled".
    void setDocumentName(const QString& name);
    /// The rows' height the card needs (shown rows under expanded parents, root included, times
    /// the tallest of them but at least 24, plus 12), logical pixels.
    int contentHeight() const;

    /// The row of an object; null when it has none.
    QTreeWidgetItem* rowOf(ObjectId id) const { return rows_.value(id, nullptr); }
    QTreeWidgetItem* folderRow(Folder folder) const { return folders_[folder]; }
    QTreeWidgetItem* rootRow() const { return root_; }
    /// The flat-pattern row of a body's row; null when it has none.
    static QTreeWidgetItem* flatPatternRow(const QTreeWidgetItem* bodyRow);

    /// The menu for the row at `position` (viewport coordinates); null when it would be empty.
    /// The caller owns it.
    QMenu* menuFor(const QPoint& position);

    // Document observer.
    void objectAdded(const DocumentObject& object) override;
    void objectRemoved(const DocumentObject& object) override;
    void objectChanged(const DocumentObject& object) override;
    void settingsChanged() override;

signals:
    void userSelectionChanged();
    void contentHeightChanged();
    void objectActivated(cad::ObjectId id);
    void objectClicked(cad::ObjectId id);
    void renameRequested(cad::ObjectId id, const QString& name);
    void deleteRequested(cad::ObjectId id);
    void saveFootprintRequested(cad::ObjectId sketch);
    void exportSketchRequested(cad::ObjectId sketch, const QString& format);
    void exportFlatRequested(cad::ObjectId body, const QString& format);
    void exportModelRequested(cad::ObjectId body, const QString& format);
    void makeComponentRequested();
    void editComponentRequested(cad::ObjectId component);
    void addInstanceRequested(cad::ObjectId component);
    void groundRequested(cad::ObjectId instance, bool grounded);
    void linkRequested(cad::ObjectId component);
    void embedRequested(cad::ObjectId component);
    void visibilityRequested(const std::vector<cad::ObjectId>& ids, bool visible);
    void postRequested(cad::ObjectId setup);
    void looksRequested(cad::ObjectId object, bool material);
    void propertiesRequested(cad::ObjectId body);
    void flatPatternRequested(cad::ObjectId body);
    void exportFlatPatternRequested(cad::ObjectId body);

private:
    QTreeWidgetItem* parentFor(const DocumentObject& object) const;
    /// The folder an object goes back to when its component's row goes; null for none.
    QTreeWidgetItem* homeFolder(const DocumentObject& object) const;
    QTreeWidgetItem* makeFolder(Folder folder, const QString& text);
    /// Moves the row under `parent`, last.
    void reparent(QTreeWidgetItem* row, QTreeWidgetItem* parent);
    void writeTexts(QTreeWidgetItem* row, const DocumentObject& object);
    void setEye(QTreeWidgetItem* row, bool visible);
    void setErrorColour(QTreeWidgetItem* row, const std::string& error);
    void updateFlatPatternRow(QTreeWidgetItem* row, const DocumentObject& body);
    /// Every body row hidden exactly while a Combine uses the body up; then the folders.
    void refreshHiddenRows();
    /// The bodies Combines use up (disregarding the one being removed).
    const std::unordered_set<std::string>& consumedSet();
    /// One body row's hidden state from `consumed`.
    void applyConsumed(QTreeWidgetItem* row, bool consumed);
    /// Each folder shown while one of its rows is; the folders' eyes.
    void refreshFolders();
    void updateFolderEyes();
    bool isFolder(const QTreeWidgetItem* row) const;
    bool hasFolderEye(const QTreeWidgetItem* row) const;
    const DocumentObject* objectOf(const QTreeWidgetItem* row) const;

    void onItemChanged(QTreeWidgetItem* row, int column);
    void onItemClicked(QTreeWidgetItem* row, int column);
    void onItemDoubleClicked(QTreeWidgetItem* row, int column);
    void showMenu(const QPoint& position);

    Document& document_;
    QTreeWidgetItem* root_ = nullptr;
    std::array<QTreeWidgetItem*, FolderCount> folders_{};
    /// Rows that lost their place, out of view; owned here.
    QTreeWidgetItem* holder_ = nullptr;
    QHash<ObjectId, QTreeWidgetItem*> rows_;
    /// Raised while the browser itself changes texts or the selection.
    bool syncing_ = false;
    /// The object whose removal is under way.
    std::string removing_;
    /// The bodies Combines use up, as last found; found again after a Combine changed.
    std::unordered_set<std::string> consumed_;
    bool consumedKnown_ = false;
};

}  // namespace cad::ui
