// The looks card's content: the material or appearance catalogue as a searchable list with
// swatches, custom colours with a finish, and what a click paints (a face, a body or a component).
// It changes nothing itself: the window paints with its current entry.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace cad::ui {

class Segmented;

class LooksPanel : public QWidget {
    Q_OBJECT

public:
    /// The item data roles of the list's rows.
    enum Role : int {
        KeyRole = Qt::UserRole,         ///< the entry's key; empty for None
        HeaderRole = Qt::UserRole + 1,  ///< true on group headers
        SearchRole = Qt::UserRole + 2,  ///< the text the search looks in
    };

    explicit LooksPanel(QWidget* parent = nullptr);

    /// 1 lists the materials, any other value the appearances; the last key used in that mode
    /// (or the mode's default) becomes current, the search and the message are cleared.
    void setMode(int mode);
    int mode() const { return mode_; }
    /// The current key: a material, an appearance or a custom colour text; empty for None.
    const std::string& current() const { return current_; }
    /// Makes `key` current without emitting; a new custom colour joins the list's top.
    void setCurrent(const std::string& key);
    /// 0 face, 1 body, 2 component; materials never paint single faces.
    int scope() const;
    /// Checks the scope's button and emits `scopeChanged`.
    void setScope(int scope);
    void setMessage(const QString& text, bool error);
    /// The custom colour texts made here, newest first.
    const std::vector<std::string>& customLooks() const { return customLooks_; }

signals:
    void currentChanged();
    void scopeChanged();
    void done();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void applyFilter(const QString& text);
    void rowChosen(QListWidgetItem* item);
    void chooseCustomColor();
    QListWidgetItem* addRow(const QString& text, const QIcon& icon, const std::string& key,
                            const QString& search);
    void addHeader(const std::string& group);

    int mode_ = 0;
    std::string current_;
    /// The last key of appearance mode (0) and of material mode (1).
    std::array<std::string, 2> lastUsed_;
    std::vector<std::string> customLooks_;
    QLabel* prompt_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* custom_ = nullptr;
    QComboBox* finish_ = nullptr;
    Segmented* scope_ = nullptr;
    QLabel* message_ = nullptr;
};

}  // namespace cad::ui
