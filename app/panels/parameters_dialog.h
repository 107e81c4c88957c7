// The Parameters window: the document's named parameters in a table where they are added, renamed,
// edited, commented and deleted. Every edit is a command record run through the window's runner;
// after each attempt the table is read again from the document.
#pragma once

#include <functional>

#include <QDialog>

#include "core/commands/command_record.h"

class QLabel;
class QTableWidget;

namespace cad {
class Document;
}

namespace cad::ui {

class ParametersTable;

class ParametersDialog : public QDialog {
    Q_OBJECT

public:
    /// Runs one record through the command stack; true when the command succeeded.
    using Runner = std::function<bool(const CommandRecord& record)>;

    ParametersDialog(const Document& document, Runner runner, QWidget* parent = nullptr);

    /// Fills the table from the document's parameters. While a cell is being typed into, the
    /// table waits until the editor closes, so the row keeps the parameter it shows.
    void refresh();
    QTableWidget* table() const;
    QLabel* message() const { return message_; }

private slots:
    void addParameter();
    void deleteParameter();
    void cellEdited(int row, int column);

private:
    /// The parameter the row was filled with; empty for a row not filled yet.
    QString rowName(int row) const;
    void fillRow(int row, std::size_t index);
    /// The hint under the table; hidden while empty.
    void setMessage(const QString& text);

    const Document& document_;
    Runner runner_;
    bool refreshing_ = false;
    /// A refresh asked for while a cell was being edited.
    bool refreshPending_ = false;
    ParametersTable* table_ = nullptr;
    QLabel* message_ = nullptr;
};

}  // namespace cad::ui
