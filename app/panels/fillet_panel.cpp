// The fillet panel's widgets, its create and edit set-ups and its keys.
#include "app/panels/fillet_panel.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/chrome/length_edit.h"
#include "app/chrome/segmented.h"
#include "app/panels/panel_parts.h"

namespace cad::ui {
namespace {

enum ShellDirection : int { kShellInside = 0, kShellOutside = 1 };
enum EdgeChoice : int { kTangentChain = 0, kPickedOnly = 1 };

}  // namespace

FilletPanel::FilletPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("filletPanel"));
    QVBoxLayout* layout = makePanelLayout(this);
    subtitle_ = makeSubtitle(this);
    layout->addWidget(subtitle_);

    QGridLayout* grid = makePanelGrid();
    valueLabel_ = makeFieldLabel(tr("Radius"), this);
    valueField_ = new LengthEdit(this);
    valueField_->setKind(LengthEdit::Length);
    valueField_->setAccessibleName(tr("Radius"));
    valueField_->setToolTip(tr("Accepts units and arithmetic, e.g. 0.125in, 1/8\", 2 + 0.5mm"));
    grid->addWidget(valueLabel_, 0, 0);
    grid->addWidget(valueField_, 0, 1);

    directionLabel_ = makeFieldLabel(tr("Direction"), this);
    directionRow_ = new Segmented({tr("Inside"), tr("Outside")}, this);
    directionRow_->buttons[kShellInside]->setToolTip(tr("Walls inside the body's outline"));
    directionRow_->buttons[kShellOutside]->setToolTip(tr("Walls grow out of the body"));
    grid->addWidget(directionLabel_, 1, 0);
    grid->addWidget(directionRow_, 1, 1);

    edgesLabel_ = makeFieldLabel(tr("Edges"), this);
    edgesRow_ = new Segmented({tr("Tangent chain"), tr("Picked only")}, this);
    edgesRow_->buttons[kTangentChain]->setToolTip(tr("Also the edges that continue a picked edge smoothly"));
    edgesRow_->buttons[kPickedOnly]->setToolTip(tr("Only the picked edges, ending square where they end"));
    grid->addWidget(edgesLabel_, 2, 0);
    grid->addWidget(edgesRow_, 2, 1);
    layout->addLayout(grid);
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{directionLabel_, directionRow_, edgesLabel_, edgesRow_}) {
        hidden->hide();
    }

    message_ = makeMessageLabel(this);
    message_->hide();
    layout->addWidget(message_);
    const PanelButtons buttons = addPanelButtons(layout, this);
    okButton_ = buttons.ok;

    for (const Segmented* row : {directionRow_, edgesRow_}) {
        for (QToolButton* button : row->buttons) {
            connect(button, &QToolButton::clicked, this, &FilletPanel::changed);
        }
    }
    connect(valueField_, &LengthEdit::valueChanged, this, [this](double value) {
        lastRadius_ = value;
        emit changed();
    });
    connect(buttons.cancel, &QPushButton::clicked, this, &FilletPanel::cancelled);
    connect(okButton_, &QPushButton::clicked, this, &FilletPanel::accepted);
    valueField_->installEventFilter(this);
}

void FilletPanel::beginCreate(const QString& label)
{
    setValueLabel(label);
    okButton_->setText(tr("OK"));
    valueField_->setValue(lastRadius_);
    setMessage(QString(), false);
}

void FilletPanel::beginEdit(const QString& label, const QString& featureName, double value, int edgeCount)
{
    setValueLabel(label);
    okButton_->setText(tr("Update"));
    subtitle_->setText(edgeCount == 1 ? tr("Editing %1  \u00b7  1 edge").arg(featureName)
                                      : tr("Editing %1  \u00b7  %2 edges").arg(featureName).arg(edgeCount));
    lastRadius_ = value;
    valueField_->setValue(value);
    setMessage(QString(), false);
}

void FilletPanel::setSubtitle(const QString& text)
{
    subtitle_->setText(text);
}

void FilletPanel::setMessage(const QString& text, bool error)
{
    showPanelMessage(message_, text, error);
    message_->setVisible(!text.isEmpty());
}

void FilletPanel::setAcceptEnabled(bool enabled)
{
    okButton_->setEnabled(enabled);
}

void FilletPanel::setDirection(bool visible, bool outside)
{
    directionRow_->setCurrentIndex(outside ? kShellOutside : kShellInside);
    directionLabel_->setVisible(visible);
    directionRow_->setVisible(visible);
}

void FilletPanel::setEdgeMode(bool visible, bool tangentChain)
{
    edgesRow_->setCurrentIndex(tangentChain ? kTangentChain : kPickedOnly);
    edgesLabel_->setVisible(visible);
    edgesRow_->setVisible(visible);
}

void FilletPanel::setRadius(double radius)
{
    lastRadius_ = radius;
    valueField_->setValue(radius);
    emit changed();
}

void FilletPanel::setRadiusExpression(const QString& expression)
{
    valueField_->setExpressionText(expression);
}

void FilletPanel::setUnit(units::Length unit)
{
    valueField_->setUnit(unit);
}

void FilletPanel::focusRadius()
{
    valueField_->setFocus(Qt::OtherFocusReason);
    valueField_->selectAll();
}

double FilletPanel::radius() const
{
    return valueField_->value().value_or(lastRadius_);
}

QString FilletPanel::radiusExpression() const
{
    return valueField_->expressionText();
}

bool FilletPanel::isOutside() const
{
    // Whether the row shows in the panel, not on the screen: the choice holds while the card is hidden.
    return directionRow_->isVisibleTo(this) && directionRow_->buttons[kShellOutside]->isChecked();
}

bool FilletPanel::isTangentChain() const
{
    return !(edgesRow_->isVisibleTo(this) && !edgesRow_->buttons[kTangentChain]->isChecked());
}

bool FilletPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == valueField_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && okButton_->isEnabled() &&
            valueField_->value()) {
            emit accepted();
            return true;
        }
        if (key == Qt::Key_Escape) {
            emit cancelled();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FilletPanel::setValueLabel(const QString& label)
{
    valueLabel_->setText(label);
    valueField_->setAccessibleName(label);
}

}  // namespace cad::ui
