// The tool library dialog: the library files of the tools folder, their tools and each tool's
// cutting presets edited in two tables in the display unit, new and imported libraries, and Save
// writing the library back through the CAM core. Its edits are not commands and have no undo.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QDialog>
#include <QString>

#include "core/base/units.h"
#include "core/cam/tool_library.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace cad::ui {

class ToolLibraryDialog : public QDialog {
    Q_OBJECT

public:
    /// The dialog (object name "toolLibraryDialog", 1080 x 640), modeless, read from the tools
    /// folder at once.
    explicit ToolLibraryDialog(units::Length unit, QWidget* parent = nullptr);
    ~ToolLibraryDialog() override;

    /// Shows lengths in `unit` from now on.
    void setUnit(units::Length unit);
    /// Reads every library of the tools folder again, keeping the current library by its name.
    void reload();
    /// Asks "Save the changes to <name>?" while the current library has unsaved edits: Save writes
    /// them, Discard reads the library again from its file. False when a save failed (the edits
    /// are kept); true when there was nothing to ask or the edits are saved or dropped.
    bool settleEdits();

    /// The library shown, or null.
    const cam::ToolLibrary* currentLibrary() const;
    /// The file the current library was read from; empty without one.
    QString currentFile() const;
    bool unsaved() const { return unsaved_; }

    /// Close, Escape and the window's close button: the unsaved-changes question first; the window
    /// stays open when a save fails.
    void reject() override;

signals:
    /// A library file was written by Save, New... or Import....
    void librariesChanged();

private:
    void fillTools();
    void fillPresets();
    bool selectLibrary(const QString& name);
    cam::Tool* selectedTool();
    void showMessage(const QString& text, bool error);
    bool save();
    void newLibrary();
    void importLibrary();
    void importFile(const QString& path, const QString& name);
    /// Writes a library made by New... or Import... under its name in the tools folder: the name
    /// checked as a file name, a question before replacing a file of that name; then `reload`,
    /// `selectLibrary` and `librariesChanged`. False when nothing was written.
    bool writeNewLibrary(const cam::ToolLibrary& library);
    void switchLibrary(int index);
    void addTool();
    void copyTool();
    void deleteTool();
    void addPreset();
    void deletePreset();
    void toolEdited(int row, int column);
    void presetEdited(int row, int column);
    void markUnsaved();
    /// Fills the tool table again and selects `row` there.
    void refillSelecting(int row);
    int nextToolNumber() const;

    units::Length unit_;
    std::vector<std::pair<std::string, cam::ToolLibrary>> libraries_;
    int current_ = -1;
    bool unsaved_ = false;
    bool updating_ = false;
    QComboBox* libraryChoice_ = nullptr;
    QTableWidget* toolTable_ = nullptr;
    QTableWidget* presetTable_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};

}  // namespace cad::ui
