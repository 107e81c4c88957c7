// The segmented choice row: its buttons, their exclusive group and the click signal.
#include "app/chrome/segmented.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace cad::ui {

Segmented::Segmented(const QStringList& labels, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("segmented"));
    setProperty("segmented", true);
    setAttribute(Qt::WA_StyledBackground, true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setText(labels[i]);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const int index = static_cast<int>(i);
        group->addButton(button, index);
        row->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, index] { emit changed(index); });
        buttons.push_back(button);
    }
    // An empty list makes a row without buttons; its index stays 0.
    if (!buttons.empty()) {
        buttons.front()->setChecked(true);
    }
}

int Segmented::currentIndex() const
{
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked()) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

void Segmented::setCurrentIndex(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= buttons.size()) {
        return;
    }
    buttons[static_cast<std::size_t>(index)]->setChecked(true);
}

}  // namespace cad::ui
