// The tool panels' shared pieces: layout, labels, message and buttons.
#include "app/panels/panel_parts.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/chrome/segmented.h"

namespace cad::ui {

QVBoxLayout* makePanelLayout(QWidget* panel)
{
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(10);
    return layout;
}

QGridLayout* makePanelGrid()
{
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    return grid;
}

QLabel* makeSubtitle(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("panelSubtitle"));
    label->setWordWrap(true);
    // Titles carry names users and clients gave: never read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* makeFieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    return label;
}

QLabel* makeMessageLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("panelMessage"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("error", false);
    return label;
}

void showPanelMessage(QLabel* label, const QString& text, bool error)
{
    label->setText(text);
    label->setProperty("error", error);
    label->style()->unpolish(label);
    label->style()->polish(label);
}

PanelButtons addPanelButtons(QVBoxLayout* layout, QWidget* panel)
{
    PanelButtons buttons;
    auto* line = new QHBoxLayout();
    line->addStretch(1);
    buttons.cancel = new QPushButton(QPushButton::tr("Cancel"), panel);
    buttons.cancel->setObjectName(QStringLiteral("secondaryButton"));
    buttons.ok = new QPushButton(QPushButton::tr("OK"), panel);
    buttons.ok->setObjectName(QStringLiteral("primaryButton"));
    line->addWidget(buttons.cancel);
    line->addWidget(buttons.ok);
    layout->addLayout(line);
    return buttons;
}

bool isChosen(const Segmented* row, int index)
{
    return row->buttons.at(static_cast<std::size_t>(index))->isChecked();
}

void clearChoice(Segmented& row)
{
    if (row.buttons.empty()) {
        return;
    }
    QButtonGroup* group = row.buttons.front()->group();
    if (group != nullptr) {
        group->setExclusive(false);
    }
    for (QToolButton* button : row.buttons) {
        button->setChecked(false);
    }
    if (group != nullptr) {
        group->setExclusive(true);
    }
}

}  // namespace cad::ui
