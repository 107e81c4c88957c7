// The history panel: the design's steps in build order with a roll-back marker between them. The
// user drags the marker to roll back or forward, drags a step to move it, suppresses, renames in
// place, builds up to a step, or asks the owner to edit or delete one. Every change is a list of
// command records handed to the owner's runner; the document's notifications rebuild the rows.
#pragma once

#include <functional>
#include <vector>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/commands/command_record.h"
#include "core/document/document_object.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace cad {
class Document;
}

namespace cad::ui {

class HistoryPanel : public QWidget, public DocumentObserver {
    Q_OBJECT

public:
    /// Item data of the list's rows.
    enum Role : int {
        NameRole = Qt::UserRole + 1,       ///< the step's object name (step rows)
        MarkerRole = Qt::UserRole + 2,     ///< true on the roll-back marker row only
        StateRole = Qt::UserRole + 3,      ///< a `StepState` (step rows)
        HighlightRole = Qt::UserRole + 4,  ///< 0 none, 1 first highlight list, 2 second
        LabelRole = Qt::UserRole + 10,     ///< the step's label, else its name
    };
    enum StepState : int { Normal = 0, RolledBack = 1, Suppressed = 2, Failed = 3 };

    /// Lists `document`'s history and observes it until destroyed; collapsed or expanded as the
    /// setting "ui/historyExpanded" (default collapsed) says.
    HistoryPanel(Document& document, QWidget* parent = nullptr);
    ~HistoryPanel() override;

    /// Runs one user action's records as one undo step; true when all succeeded. Until it is set
    /// the panel sends nothing: no menu, no rename, and a drop only puts the rows back.
    std::function<bool(const std::vector<CommandRecord>&)> runCommands;

    bool isExpanded() const { return expanded_; }
    /// Shows or hides the step names, stores the state in "ui/historyExpanded" and emits
    /// `expandedChanged`; nothing when unchanged.
    void setExpanded(bool expanded);
    /// Marks the steps named in `first` (green) and `second` (blue) and scrolls to the first
    /// mark; the same two lists again change nothing.
    void highlightSteps(const QStringList& first, const QStringList& second);

    /// Edits the step's display name in place (expanding the panel first); Return or leaving
    /// the field sends `rename_object` when the text changed, Escape discards it.
    void startRename(const QString& name);

    QListWidget* list() const { return list_; }

    // Document observer: every notification schedules one rebuild on the next event-loop turn.
    void objectAdded(const DocumentObject& object) override;
    void objectRemoved(const DocumentObject& object) override;
    void objectChanged(const DocumentObject& object) override;

signals:
    void expandedChanged(bool expanded);
    /// A double-click on a step, or "Edit" in its menu.
    void editRequested(cad::ObjectId id);
    /// A click on a step.
    void stepClicked(cad::ObjectId id);
    /// "Delete" in a step's menu.
    void deleteRequested(cad::ObjectId id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRefresh();
    /// Rebuilds every row from the document, keeping the current row (by name) and the scroll.
    void refresh();
    void applyExpanded();
    void showContextMenu(const QPoint& position);
    /// After Qt moved a dragged row to `row`: the records that make the document follow, then
    /// the rows rebuilt from the document.
    void applyDrop(int row);
    void finishRename(bool commit);
    /// The step named by the row of `item`, known to the document exactly; null otherwise.
    const DocumentObject* stepOf(const QListWidgetItem* item) const;
    /// The name of the first step row after `row`; empty when there is none.
    QString nextStepName(int row) const;
    void send(std::vector<CommandRecord> records);

    Document& document_;
    QLabel* title_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* toggle_ = nullptr;
    QPointer<QLineEdit> renameEditor_;
    QString renameTarget_;
    bool expanded_ = false;
    bool refreshScheduled_ = false;
    bool rebuilding_ = false;
    QStringList firstHighlight_;
    QStringList secondHighlight_;
};

}  // namespace cad::ui
