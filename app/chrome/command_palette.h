// The search card that drops over the top of the window: the enabled actions whose titles hold
// every typed word, best matches first; Return runs the chosen one as its menu entry would.
#pragma once

#include <vector>

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class QLineEdit;
class QListWidget;

namespace cad::ui {

class CommandPalette : public QFrame {
    Q_OBJECT

public:
    /// The item data role holding the index of a row's action in the candidates.
    static constexpr int ActionIndexRole = Qt::UserRole;

    /// A hidden palette over `parent`.
    explicit CommandPalette(QWidget* parent);

    /// Opens over the enabled, titled, non-separator actions among `actions`, sorted by title.
    void popup(const QList<QAction*>& actions);
    /// Lists the candidates whose titles hold every word of `text`, best first; the first current.
    void filter(const QString& text);
    /// Hides the palette and triggers the current row's action, if it still exists.
    void activateCurrent();

    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Candidate {
        /// Held weakly: a menu refilled while the palette is open deletes its own entries.
        QPointer<QAction> action;
        QString title;
        QString text;  ///< the row's text: the title and the shortcut
    };

    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    std::vector<Candidate> candidates_;
};

}  // namespace cad::ui
