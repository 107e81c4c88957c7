// The Parameters window's table, its refresh from the document and the records its edits become.
#include "app/panels/parameters_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/units.h"
#include "core/document/document.h"

namespace cad::ui {

/// The table, telling its dialog when a cell's editor has closed.
class ParametersTable : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

    std::function<void()> editorClosed;
    /// Whether a cell's editor is open.
    bool editing() const { return state() == QAbstractItemView::EditingState; }

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        QTableWidget::closeEditor(editor, hint);
        if (editorClosed) {
            editorClosed();
        }
    }
};

namespace {

enum Column : int { NameColumn = 0, ExpressionColumn = 1, ValueColumn = 2, CommentColumn = 3 };
constexpr int kNameRole = Qt::UserRole;
constexpr int kValueDecimals = 3;

QString qtext(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

/// The value column's text: a length in the document's unit with its suffix, a plain number as
/// it is, or "error" with the message as tooltip.
std::pair<QString, QString> valueText(const Document& document, const std::string& name)
{
    const Result<units::Quantity> value = document.evaluateParameter(name);
    if (!value.ok()) {
        return {ParametersDialog::tr("error"), qtext(value.error())};
    }
    if (value.value().isLength) {
        return {qtext(units::formatLength(value.value().value, document.lengthUnit())), QString()};
    }
    return {qtext(units::formatTrimmed(value.value().value, kValueDecimals)), QString()};
}

}  // namespace

ParametersDialog::ParametersDialog(const Document& document, Runner runner, QWidget* parent)
    : QDialog(parent), document_(document), runner_(std::move(runner))
{
    setObjectName(QStringLiteral("parametersDialog"));
    setWindowTitle(tr("Parameters"));
    setModal(false);
    resize(620, 360);

    auto* column = new QVBoxLayout(this);
    auto* subtitle =
        new QLabel(tr("Use a name in any dimension or feature value, e.g. panel_width - 2 * margin. "
                      "Bare numbers are in the document's unit."));
    subtitle->setObjectName(QStringLiteral("panelSubtitle"));
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);

    table_ = new ParametersTable(0, 4);
    table_->setObjectName(QStringLiteral("parametersTable"));
    table_->setHorizontalHeaderLabels({tr("Name"), tr("Expression"), tr("Value"), tr("Comment")});
    table_->setColumnWidth(NameColumn, 130);
    table_->setColumnWidth(ExpressionColumn, 180);
    table_->setColumnWidth(ValueColumn, 100);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(table_, 1);

    message_ = new QLabel();
    message_->setObjectName(QStringLiteral("panelMessage"));
    message_->setWordWrap(true);
    message_->hide();
    column->addWidget(message_);

    auto* buttons = new QHBoxLayout();
    auto* add = new QPushButton(tr("Add"));
    add->setObjectName(QStringLiteral("secondaryButton"));
    auto* remove = new QPushButton(tr("Delete"));
    remove->setObjectName(QStringLiteral("secondaryButton"));
    auto* close = new QPushButton(tr("Close"));
    close->setObjectName(QStringLiteral("primaryButton"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(close);
    column->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &ParametersDialog::addParameter);
    connect(remove, &QPushButton::clicked, this, &ParametersDialog::deleteParameter);
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    connect(table_, &QTableWidget::cellChanged, this, &ParametersDialog::cellEdited);
    table_->editorClosed = [this] {
        if (refreshPending_) {
            refresh();
        }
    };
    refresh();
}

QTableWidget* ParametersDialog::table() const
{
    return table_;
}

void ParametersDialog::setMessage(const QString& text)
{
    // Every hint says why an edit was not made.
    message_->setText(text);
    message_->setProperty("error", !text.isEmpty());
    message_->style()->unpolish(message_);
    message_->style()->polish(message_);
    message_->setVisible(!text.isEmpty());
}

QString ParametersDialog::rowName(int row) const
{
    const QTableWidgetItem* item = table_->item(row, NameColumn);
    return item != nullptr ? item->data(kNameRole).toString() : QString();
}

void ParametersDialog::refresh()
{
    if (table_->editing()) {
        // Requests of MCP clients run between the user's keys: the row being typed into keeps
        // the parameter it showed until the edit is committed or dropped.
        refreshPending_ = true;
        return;
    }
    refreshPending_ = false;
    refreshing_ = true;
    const std::vector<Parameter>& parameters = document_.parameters();
    table_->setRowCount(static_cast<int>(parameters.size()));
    {
        // The cells are filled without telling the view of each one; it is repainted once after.
        const QSignalBlocker quiet(table_->model());
        const units::ScopedLookup lookup(document_.parameterLookup(), document_.lengthUnit());
        for (std::size_t index = 0; index < parameters.size(); ++index) {
            fillRow(static_cast<int>(index), index);
        }
    }
    table_->viewport()->update();
    refreshing_ = false;
}

void ParametersDialog::fillRow(int row, std::size_t index)
{
    const Parameter& parameter = document_.parameters()[index];
    const auto [value, error] = valueText(document_, parameter.name);
    const QString texts[] = {qtext(parameter.name), qtext(parameter.expression.text), value,
                             qtext(parameter.comment)};
    for (int column = NameColumn; column <= CommentColumn; ++column) {
        QTableWidgetItem* item = table_->item(row, column);
        if (item == nullptr) {
            item = new QTableWidgetItem();
            if (column == ValueColumn) {
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            }
            table_->setItem(row, column, item);
        }
        item->setText(texts[column]);
        if (column == ValueColumn) {
            item->setToolTip(error);
        }
    }
    table_->item(row, NameColumn)->setData(kNameRole, qtext(parameter.name));
}

void ParametersDialog::addParameter()
{
    int number = 1;
    while (document_.parameterNamed("param" + std::to_string(number)) != nullptr) {
        ++number;
    }
    const std::string name = "param" + std::to_string(number);
    CommandRecord record("set_parameter");
    record.set("name", name).set("expression", std::string("10"));
    if (!runner_(record)) {
        return;
    }
    refresh();
    for (int row = 0; row < table_->rowCount(); ++row) {
        if (rowName(row) == qtext(name)) {
            QTableWidgetItem* item = table_->item(row, NameColumn);
            table_->setCurrentItem(item);
            table_->editItem(item);
            break;
        }
    }
}

void ParametersDialog::cellEdited(int row, int column)
{
    if (refreshing_ || row < 0 || row >= table_->rowCount()) {
        return;
    }
    const QTableWidgetItem* item = table_->item(row, column);
    const QString shownName = rowName(row);
    if (item == nullptr || shownName.isEmpty()) {
        return;
    }
    // The row's own parameter, looked up by the name it was filled with: rows above it may have
    // come or gone since.
    const Parameter* found = document_.parameterNamed(shownName.toStdString());
    std::optional<CommandRecord> record;
    const std::string typed = item->text().trimmed().toStdString();
    if (found == nullptr) {
        setMessage(tr("Not changed: %1 no longer exists.").arg(shownName));
        refresh();
        return;
    }
    const Parameter parameter = *found;
    if (column == NameColumn && typed != parameter.name) {
        record.emplace("rename_parameter");
        record->set("name", parameter.name).set("to", typed);
    } else if (column == ExpressionColumn && typed != parameter.expression.text) {
        record.emplace("set_parameter");
        record->set("name", parameter.name).set("expression", typed);
    } else if (column == CommentColumn && typed != parameter.comment) {
        record.emplace("set_parameter");
        record->set("name", parameter.name)
            .set("expression", parameter.expression.text)
            .set("comment", typed);
    }
    const bool done = !record || runner_(*record);
    setMessage(done ? QString() : tr("Not changed: see the message at the top of the window."));
    refresh();
}

void ParametersDialog::deleteParameter()
{
    const int row = table_->currentRow();
    const QString name = row >= 0 ? rowName(row) : QString();
    if (name.isEmpty() || document_.parameterNamed(name.toStdString()) == nullptr) {
        return;
    }
    CommandRecord record("delete_parameter");
    record.set("name", name.toStdString());
    if (!runner_(record)) {
        const std::vector<std::string> users = document_.parameterUsers(name.toStdString());
        if (users.empty()) {
            setMessage(tr("Not changed: see the message at the top of the window."));
        } else {
            QStringList names;
            for (const std::string& user : users) {
                names.append(qtext(user));
            }
            setMessage(tr("%1 is used by %2.").arg(name, names.join(QStringLiteral(", "))));
        }
    }
    refresh();
}

}  // namespace cad::ui
