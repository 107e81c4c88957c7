// The machine dialog: the machine library (built-in machines and the user's machine files) in a
// list, the picked machine's name, post, program unit, tool changer, coolants, axes and spindle
// ranges in a form, Save writing it as the file of its id, and "New from This..." making a copy
// under a new name and id. Files are written through the CAM core; nothing enters the undo list.
#pragma once

#include <vector>

#include <QDialog>
#include <QString>

#include "core/base/units.h"
#include "core/cam/machine.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTableWidget;

namespace cad::ui {

class MachineDialog : public QDialog {
    Q_OBJECT

public:
    /// The dialog (object name "machineDialog", 960 x 640), modeless, its linear axis values in
    /// `unit` for its whole life; the machine library read at once.
    explicit MachineDialog(units::Length unit, QWidget* parent = nullptr);
    ~MachineDialog() override;

    /// Reads the machine library again, keeping the current machine by its id.
    void reload();
    /// The machine library as last read.
    const std::vector<cam::Machine>& machines() const { return machines_; }
    /// The machine shown in the form, or null.
    const cam::Machine* currentMachine() const;

    /// Fills `machine` (a copy of the current machine) from the form; false with the first fault's
    /// message in `error`. Coolant codes and program units the form cannot show are kept, and so is
    /// a post the post library lacks while it stays picked.
    bool readForm(cam::Machine& machine, QString& error) const;

signals:
    /// A machine file was written by Save or "New from This...".
    void machinesChanged();

private:
    void showMachine();
    void save();
    void newFromThis();
    void createMachine(const QString& id, const QString& name);
    void addRange();
    bool selectMachine(const QString& id);
    void showMessage(const QString& text, bool error);

    units::Length unit_;
    std::vector<cam::Machine> machines_;
    int current_ = -1;
    bool updating_ = false;
    QListWidget* list_ = nullptr;
    QLabel* idLabel_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* post_ = nullptr;
    int knownPosts_ = 0;  ///< the post choice's items from the post library; one more names an unknown post
    QComboBox* programUnit_ = nullptr;
    QSpinBox* toolChanger_ = nullptr;
    QCheckBox* rangeChange_ = nullptr;
    QCheckBox* flood_ = nullptr;
    QCheckBox* mist_ = nullptr;
    QCheckBox* air_ = nullptr;
    QTableWidget* axisTable_ = nullptr;
    QTableWidget* rangeTable_ = nullptr;
    QLabel* message_ = nullptr;
};

/// The id "New from This..." gives a machine name: lower case, every character that is not a
/// letter or a digit replaced by "-".
QString machineIdFromName(const QString& name);

}  // namespace cad::ui
