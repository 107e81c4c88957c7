// The tool library dialog: its window, the libraries read from the tools folder, switching and
// saving them, and New... and Import..., which write a library under its name in that folder.
#include "app/cam_workspace/tool_library_dialog.h"

#include <filesystem>
#include <system_error>

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/forms/drawing_files.h"
#include "app/panels/panel_parts.h"
#include "core/base/utf8_path.h"
#include "core/cam/library_files.h"

namespace cad::ui {
namespace {

QPushButton* secondaryButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("secondaryButton"));
    button->setAutoDefault(false);
    return button;
}

QTableWidget* makeTable(const char* objectName, int columns, QWidget* parent)
{
    auto* table = new QTableWidget(0, columns, parent);
    table->setObjectName(QLatin1String(objectName));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setMinimumSectionSize(48);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return table;
}

}  // namespace

ToolLibraryDialog::ToolLibraryDialog(units::Length unit, QWidget* parent) : QDialog(parent), unit_(unit)
{
    setObjectName(QStringLiteral("toolLibraryDialog"));
    setWindowTitle(tr("Tool Library"));
    resize(1080, 640);
    auto* column = new QVBoxLayout(this);

    auto* top = new QHBoxLayout();
    top->addWidget(makeFieldLabel(tr("Library"), this));
    libraryChoice_ = new QComboBox(this);
    libraryChoice_->setObjectName(QStringLiteral("toolLibraryChoice"));
    libraryChoice_->setMinimumWidth(240);
    top->addWidget(libraryChoice_, 1);
    QPushButton* newButton = secondaryButton(tr("New..."), this);
    QPushButton* importButton = secondaryButton(tr("Import..."), this);
    importButton->setToolTip(tr("A Fusion tool library export (.json), or another KestravaCAD library"));
    top->addWidget(newButton);
    top->addWidget(importButton);
    column->addLayout(top);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    auto* upper = new QWidget(splitter);
    auto* upperColumn = new QVBoxLayout(upper);
    upperColumn->setContentsMargins(0, 0, 0, 0);
    toolTable_ = makeTable("toolTable", 8, upper);
    upperColumn->addWidget(toolTable_, 1);
    auto* toolButtons = new QHBoxLayout();
    QPushButton* addToolButton = secondaryButton(tr("Add Tool"), upper);
    QPushButton* copyButton = secondaryButton(tr("Copy"), upper);
    QPushButton* deleteButton = secondaryButton(tr("Delete"), upper);
    toolButtons->addWidget(addToolButton);
    toolButtons->addWidget(copyButton);
    toolButtons->addWidget(deleteButton);
    toolButtons->addStretch(1);
    upperColumn->addLayout(toolButtons);

    auto* lower = new QWidget(splitter);
    auto* lowerColumn = new QVBoxLayout(lower);
    lowerColumn->setContentsMargins(0, 0, 0, 0);
    auto* presetsTitle = new QLabel(tr("Cutting presets"), lower);
    presetsTitle->setObjectName(QStringLiteral("panelSubtitle"));
    lowerColumn->addWidget(presetsTitle);
    presetTable_ = makeTable("presetTable", 10, lower);
    lowerColumn->addWidget(presetTable_, 1);
    auto* presetButtons = new QHBoxLayout();
    QPushButton* addPresetButton = secondaryButton(tr("Add Preset"), lower);
    QPushButton* deletePresetButton = secondaryButton(tr("Delete Preset"), lower);
    presetButtons->addWidget(addPresetButton);
    presetButtons->addWidget(deletePresetButton);
    presetButtons->addStretch(1);
    lowerColumn->addLayout(presetButtons);
    splitter->addWidget(upper);
    splitter->addWidget(lower);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    column->addWidget(splitter, 1);

    message_ = makeMessageLabel(this);
    message_->hide();
    column->addWidget(message_);

    auto* bottom = new QHBoxLayout();
    bottom->addStretch(1);
    QPushButton* closeButton = secondaryButton(tr("Close"), this);
    saveButton_ = new QPushButton(tr("Save"), this);
    saveButton_->setObjectName(QStringLiteral("primaryButton"));
    saveButton_->setAutoDefault(false);
    saveButton_->setEnabled(false);
    bottom->addWidget(closeButton);
    bottom->addWidget(saveButton_);
    column->addLayout(bottom);

    connect(libraryChoice_, &QComboBox::currentIndexChanged, this,
            [this](int index) { switchLibrary(index); });
    connect(importButton, &QPushButton::clicked, this, [this] { importLibrary(); });
    connect(newButton, &QPushButton::clicked, this, [this] { newLibrary(); });
    connect(toolTable_, &QTableWidget::cellChanged, this, [this](int row, int col) { toolEdited(row, col); });
    connect(toolTable_, &QTableWidget::itemSelectionChanged, this, [this] { fillPresets(); });
    connect(presetTable_, &QTableWidget::cellChanged, this,
            [this](int row, int col) { presetEdited(row, col); });
    connect(addToolButton, &QPushButton::clicked, this, [this] { addTool(); });
    connect(copyButton, &QPushButton::clicked, this, [this] { copyTool(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { deleteTool(); });
    connect(addPresetButton, &QPushButton::clicked, this, [this] { addPreset(); });
    connect(deletePresetButton, &QPushButton::clicked, this, [this] { deletePreset(); });
    connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
    connect(closeButton, &QPushButton::clicked, this, &ToolLibraryDialog::reject);

    reload();
}

ToolLibraryDialog::~ToolLibraryDialog() = default;

void ToolLibraryDialog::setUnit(units::Length unit)
{
    unit_ = unit;
    fillTools();
}

const cam::ToolLibrary* ToolLibraryDialog::currentLibrary() const
{
    if (current_ < 0 || current_ >= static_cast<int>(libraries_.size())) {
        return nullptr;
    }
    return &libraries_[static_cast<std::size_t>(current_)].second;
}

QString ToolLibraryDialog::currentFile() const
{
    return currentLibrary() != nullptr
               ? QString::fromStdString(libraries_[static_cast<std::size_t>(current_)].first)
               : QString();
}

void ToolLibraryDialog::showMessage(const QString& text, bool error)
{
    showPanelMessage(message_, text, error);
    message_->setVisible(!text.isEmpty());
}

void ToolLibraryDialog::reload()
{
    const std::string remembered = currentLibrary() != nullptr ? currentLibrary()->name : std::string();
    libraries_.clear();
    for (std::string& path : cam::listToolLibraryFiles(cam::toolLibraryFolder())) {
        Result<cam::ToolLibrary> library = cam::loadToolLibrary(path);
        if (library.ok()) {
            libraries_.emplace_back(std::move(path), std::move(library).value());
        }
    }
    updating_ = true;
    libraryChoice_->clear();
    for (const auto& [path, library] : libraries_) {
        libraryChoice_->addItem(QString::fromStdString(library.name));
    }
    current_ = libraries_.empty() ? -1 : 0;
    if (!remembered.empty()) {
        for (std::size_t i = 0; i < libraries_.size(); ++i) {
            if (libraries_[i].second.name == remembered) {
                current_ = static_cast<int>(i);
            }
        }
    }
    libraryChoice_->setCurrentIndex(current_);
    unsaved_ = false;
    updating_ = false;
    saveButton_->setEnabled(false);
    if (libraries_.empty()) {
        showMessage(tr("No tool libraries yet. Import a Fusion tool library export, or start a new library."),
                    false);
    } else {
        showMessage(QString(), false);
    }
    fillTools();
}

bool ToolLibraryDialog::selectLibrary(const QString& name)
{
    const std::string wanted = name.toStdString();
    for (std::size_t i = 0; i < libraries_.size(); ++i) {
        if (libraries_[i].second.name == wanted) {
            libraryChoice_->setCurrentIndex(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

bool ToolLibraryDialog::settleEdits()
{
    if (!unsaved_ || currentLibrary() == nullptr) {
        return true;
    }
    QMessageBox box(QMessageBox::Question, tr("Tool Library"),
                    tr("Save the changes to %1?").arg(QString::fromStdString(currentLibrary()->name)),
                    QMessageBox::Save | QMessageBox::Discard, this);
    box.setDefaultButton(QMessageBox::Save);
    const int answer = box.exec();
    if (answer == QMessageBox::Save) {
        return save();
    }
    if (answer != QMessageBox::Discard) {
        return false;  // the box was closed unanswered: the edits stay
    }
    // The discarded edits leave memory too: the library is read again from its file, and a file
    // that no longer reads drops out of the list as it would on reopening.
    unsaved_ = false;
    saveButton_->setEnabled(false);
    auto& [path, library] = libraries_[static_cast<std::size_t>(current_)];
    Result<cam::ToolLibrary> stored = cam::loadToolLibrary(path);
    if (stored.ok()) {
        library = std::move(stored).value();
        fillTools();
    } else {
        reload();
    }
    return true;
}

void ToolLibraryDialog::switchLibrary(int index)
{
    if (updating_) {
        return;
    }
    const std::string target = index >= 0 && index < static_cast<int>(libraries_.size())
                                   ? libraries_[static_cast<std::size_t>(index)].first
                                   : std::string();
    const bool settled = settleEdits();
    // The library the user picked, found again by its file: a discard may have read the list anew.
    int next = current_;
    if (settled) {
        next = -1;
        for (std::size_t i = 0; i < libraries_.size() && !target.empty(); ++i) {
            if (libraries_[i].first == target) {
                next = static_cast<int>(i);
                break;
            }
        }
    }
    current_ = next;
    updating_ = true;
    libraryChoice_->setCurrentIndex(current_);
    updating_ = false;
    if (settled) {
        fillTools();
    }
}

void ToolLibraryDialog::reject()
{
    if (settleEdits()) {
        QDialog::reject();
    }
}

bool ToolLibraryDialog::save()
{
    const cam::ToolLibrary* library = currentLibrary();
    if (library == nullptr) {
        return false;
    }
    const Result<void> saved =
        cam::saveToolLibrary(*library, libraries_[static_cast<std::size_t>(current_)].first);
    if (!saved.ok()) {
        showMessage(QString::fromStdString(saved.error()), true);
        return false;
    }
    unsaved_ = false;
    saveButton_->setEnabled(false);
    showMessage(tr("Saved %1.").arg(QString::fromStdString(library->name)), false);
    emit librariesChanged();
    return true;
}

bool ToolLibraryDialog::writeNewLibrary(const cam::ToolLibrary& library)
{
    // The name becomes a file name in the tools folder: one that would leave the folder, hide the
    // file or hold control characters is refused before anything is written.
    if (const Result<void> usable = cam::checkLibraryFileName(library.name, "tool library name");
        !usable.ok()) {
        showMessage(QString::fromStdString(usable.error()), true);
        return false;
    }
    const std::filesystem::path file =
        utf8ToPath(cam::toolLibraryFolder()) / utf8ToPath(library.name + ".json");
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
        QMessageBox box(QMessageBox::Question, tr("Tool Library"),
                        tr("The tools folder already holds %1. Replace it?")
                            .arg(QString::fromStdString(pathToUtf8(file.filename()))),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes) {
            return false;
        }
    }
    if (const Result<void> saved = cam::saveToolLibrary(library, pathToUtf8(file)); !saved.ok()) {
        showMessage(QString::fromStdString(saved.error()), true);
        return false;
    }
    reload();
    selectLibrary(QString::fromStdString(library.name));
    return true;
}

void ToolLibraryDialog::newLibrary()
{
    // Writing a library reads the folder again: unsaved edits are settled first.
    if (!settleEdits()) {
        return;
    }
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, tr("New Tool Library"), tr("Name"), QLineEdit::Normal, QString(), &ok)
            .trimmed();
    if (!ok || name.isEmpty()) {
        return;
    }
    cam::ToolLibrary library;
    library.name = name.toStdString();
    if (writeNewLibrary(library)) {
        emit librariesChanged();
    }
}

void ToolLibraryDialog::importLibrary()
{
    if (!settleEdits()) {
        return;
    }
    QFileDialog dialog(this, tr("Import Tool Library"),
                       lastFolder(QStringLiteral("toolLibraries"), QString()), tr("Tool libraries (*.json)"));
    dialog.setObjectName(QStringLiteral("importToolLibraryDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog.selectedFiles().first();
    rememberFolder(QStringLiteral("toolLibraries"), path);
    importFile(path, QString());
}

void ToolLibraryDialog::importFile(const QString& path, const QString& name)
{
    Result<cam::ToolLibrary> read = cam::loadToolLibrary(path.toStdString());
    if (!read.ok()) {
        showMessage(QString::fromStdString(read.error()), true);
        return;
    }
    cam::ToolLibrary library = std::move(read).value();
    library.name = (name.isEmpty() ? QFileInfo(path).completeBaseName() : name).toStdString();
    if (!writeNewLibrary(library)) {
        return;
    }
    QString text = tr("Imported %n tool(s) as %1.", nullptr, static_cast<int>(library.tools.size()))
                       .arg(QString::fromStdString(library.name));
    for (const std::string& warning : library.warnings) {
        text += QLatin1Char('\n') + QString::fromStdString(warning);
    }
    showMessage(text, !library.warnings.empty());
    emit librariesChanged();
}

}  // namespace cad::ui
