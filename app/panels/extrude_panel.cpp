// The extrude panel's widgets, its sign rules between the distance, the flip button and the
// operation, the rows that follow Direction and Fill, and its keys.
#include "app/panels/extrude_panel.h"

#include <cmath>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/chrome/icon.h"
#include "app/chrome/length_edit.h"
#include "app/chrome/segmented.h"
#include "app/panels/panel_parts.h"

namespace cad::ui {
namespace {

enum ExtrudeDirection : int { kOneSide = 0, kTwoSides = 1, kSymmetric = 2 };
enum Operation : int { kNewBody = 0, kJoin = 1, kCut = 2 };
enum Fill : int { kSolid = 0, kThinWall = 1 };
enum WallSide : int { kInside = 0, kOutside = 1, kCenter = 2 };

LengthEdit* makeLengthField(const QString& accessibleName, QWidget* parent)
{
    auto* field = new LengthEdit(parent);
    field->setKind(LengthEdit::Length);
    field->setAccessibleName(accessibleName);
    return field;
}

}  // namespace

ExtrudePanel::ExtrudePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("extrudePanel"));
    QVBoxLayout* layout = makePanelLayout(this);
    subtitle_ = makeSubtitle(this);
    layout->addWidget(subtitle_);

    QGridLayout* grid = makePanelGrid();
    distanceField_ = makeLengthField(tr("Distance"), this);
    distanceField_->setToolTip(tr("Accepts units and arithmetic, e.g. 0.5in, 1/4\", 10 + 2mm"));
    flipButton_ = new QToolButton(this);
    flipButton_->setAutoRaise(true);
    flipButton_->setIcon(icon(QStringLiteral("flip")));
    flipButton_->setIconSize(QSize(16, 16));
    flipButton_->setToolTip(tr("Flip direction"));
    auto* distanceLine = new QHBoxLayout();
    distanceLine->setSpacing(4);
    distanceLine->addWidget(distanceField_, 1);
    distanceLine->addWidget(flipButton_);
    grid->addWidget(makeFieldLabel(tr("Distance"), this), 0, 0);
    grid->addLayout(distanceLine, 0, 1);

    directionRow_ = new Segmented({tr("One side"), tr("Two sides"), tr("Symmetric")}, this);
    directionRow_->buttons[kSymmetric]->setToolTip(tr("The distance in all, half each way"));
    grid->addWidget(makeFieldLabel(tr("Direction"), this), 1, 0);
    grid->addWidget(directionRow_, 1, 1);

    secondLabel_ = makeFieldLabel(tr("Distance 2"), this);
    secondField_ = makeLengthField(tr("Distance 2"), this);
    secondField_->setToolTip(tr("The other way"));
    grid->addWidget(secondLabel_, 2, 0);
    grid->addWidget(secondField_, 2, 1);

    operationRow_ = new Segmented({tr("New body"), tr("Join"), tr("Cut")}, this);
    clearChoice(*operationRow_);
    grid->addWidget(makeFieldLabel(tr("Operation"), this), 3, 0);
    grid->addWidget(operationRow_, 3, 1);

    fillRow_ = new Segmented({tr("Solid"), tr("Thin wall")}, this);
    grid->addWidget(makeFieldLabel(tr("Fill"), this), 4, 0);
    grid->addWidget(fillRow_, 4, 1);

    thicknessLabel_ = makeFieldLabel(tr("Thickness"), this);
    thicknessField_ = makeLengthField(tr("Thickness"), this);
    grid->addWidget(thicknessLabel_, 5, 0);
    grid->addWidget(thicknessField_, 5, 1);

    wallLabel_ = makeFieldLabel(tr("Wall"), this);
    wallRow_ = new Segmented({tr("Inside"), tr("Outside"), tr("Center")}, this);
    wallRow_->buttons[kInside]->setToolTip(tr("Inside the regions (left of open curves)"));
    wallRow_->buttons[kOutside]->setToolTip(tr("Outside the regions (right of open curves)"));
    wallRow_->buttons[kCenter]->setToolTip(tr("Centered on the curves"));
    grid->addWidget(wallLabel_, 6, 0);
    grid->addWidget(wallRow_, 6, 1);
    layout->addLayout(grid);

    message_ = makeMessageLabel(this);
    layout->addWidget(message_);
    const PanelButtons buttons = addPanelButtons(layout, this);
    okButton_ = buttons.ok;

    connect(distanceField_, &LengthEdit::valueChanged, this, [this](double value) {
        lastDistance_ = value;
        emit changed();
    });
    connect(secondField_, &LengthEdit::valueChanged, this, [this](double value) {
        if (std::abs(value) > 0.0) {
            lastSecondDistance_ = value;
        }
        emit changed();
    });
    connect(thicknessField_, &LengthEdit::valueChanged, this, [this](double value) {
        if (value > 0.0) {
            lastThickness_ = value;
        }
        emit changed();
    });
    connect(flipButton_, &QToolButton::clicked, this, [this] {
        lastDistance_ = -currentDistance();
        showDistance(lastDistance_);
        emit changed();
    });
    for (QToolButton* button : directionRow_->buttons) {
        connect(button, &QToolButton::clicked, this, [this] {
            updateDirectionRows();
            emit changed();
        });
    }
    for (int operation : {kNewBody, kJoin, kCut}) {
        connect(operationRow_->buttons[static_cast<std::size_t>(operation)], &QToolButton::clicked, this,
                [this, operation] {
                    setOperation(operation);
                    emit changed();
                });
    }
    for (QToolButton* button : fillRow_->buttons) {
        connect(button, &QToolButton::clicked, this, [this] {
            updateThinWallRows();
            emit changed();
        });
    }
    for (QToolButton* button : wallRow_->buttons) {
        connect(button, &QToolButton::clicked, this, &ExtrudePanel::changed);
    }
    connect(buttons.cancel, &QPushButton::clicked, this, &ExtrudePanel::cancelled);
    connect(okButton_, &QPushButton::clicked, this, &ExtrudePanel::accepted);
    for (LengthEdit* field : {distanceField_, secondField_, thicknessField_}) {
        field->installEventFilter(this);
    }

    setThinWall(0.0, "inside");
    setDirection("one_side", 5.0, QString());
}

void ExtrudePanel::beginCreate(const QString& title, const QString& target)
{
    setSubtitle(title, target);
    operationRow_->buttons[kNewBody]->setEnabled(true);
    operationRow_->buttons[kJoin]->setEnabled(!target.isEmpty());
    operationRow_->buttons[kCut]->setEnabled(!target.isEmpty());
    okButton_->setText(tr("OK"));
    lastDistance_ = 10.0;
    showDistance(lastDistance_);
    setThinWall(0.0, wallSide());
    setDirection("one_side", 0.0, QString());
    setOperation(target.isEmpty() ? kNewBody : kJoin);
    emit changed();
}

void ExtrudePanel::beginEdit(const QString& featureName, const QString& profile, double distance,
                             int operation)
{
    subtitle_->setText(tr("Editing %1  \u00b7  %2").arg(featureName, profile));
    operationRow_->buttons[kNewBody]->setEnabled(operation == kNewBody);
    operationRow_->buttons[kJoin]->setEnabled(operation != kNewBody);
    operationRow_->buttons[kCut]->setEnabled(operation != kNewBody);
    okButton_->setText(tr("Update"));
    lastDistance_ = distance;
    showDistance(lastDistance_);
    if (operation >= kNewBody && operation <= kCut) {
        operationRow_->setCurrentIndex(operation);
    } else {
        // An operation number no extrusion has: none chosen, which reads as a new body.
        clearChoice(*operationRow_);
    }
    emit changed();
}

void ExtrudePanel::updateTarget(const QString& title, const QString& target)
{
    setSubtitle(title, target);
    const bool joinWasDisabled = !operationRow_->buttons[kJoin]->isEnabled();
    if (!target.isEmpty() && joinWasDisabled) {
        setOperation(kJoin);
        emit changed();
    }
    operationRow_->buttons[kJoin]->setEnabled(!target.isEmpty());
    operationRow_->buttons[kCut]->setEnabled(!target.isEmpty());
    if (target.isEmpty() && (isChosen(operationRow_, kJoin) || isChosen(operationRow_, kCut))) {
        setOperation(kNewBody);
        emit changed();
    }
}

void ExtrudePanel::setDistance(double distance)
{
    lastDistance_ = distance;
    showDistance(distance);
    emit changed();
}

void ExtrudePanel::setDirection(const std::string& direction, double secondDistance,
                                const QString& secondExpression)
{
    const int index = direction == "two_sides" ? kTwoSides : direction == "symmetric" ? kSymmetric : kOneSide;
    directionRow_->setCurrentIndex(index);
    if (secondDistance > 0.0) {
        lastSecondDistance_ = secondDistance;
    }
    secondField_->setValue(lastSecondDistance_);
    if (!secondExpression.isEmpty()) {
        secondField_->setExpressionText(secondExpression);
    }
    updateDirectionRows();
}

void ExtrudePanel::setThinWall(double thickness, const std::string& side)
{
    fillRow_->setCurrentIndex(thickness > 0.0 ? kThinWall : kSolid);
    if (thickness > 0.0) {
        lastThickness_ = thickness;
    }
    thicknessField_->setValue(lastThickness_);
    wallRow_->setCurrentIndex(side == "outside" ? kOutside : side == "center" ? kCenter : kInside);
    updateThinWallRows();
}

void ExtrudePanel::setExpressions(const QString& distanceExpression, const QString& thicknessExpression)
{
    if (!distanceExpression.isEmpty()) {
        distanceField_->setExpressionText(distanceExpression);
    }
    if (!thicknessExpression.isEmpty()) {
        thicknessField_->setExpressionText(thicknessExpression);
    }
}

void ExtrudePanel::setMessage(const QString& text, bool error)
{
    showPanelMessage(message_, text, error);
}

void ExtrudePanel::setAcceptEnabled(bool enabled)
{
    okButton_->setEnabled(enabled);
}

void ExtrudePanel::setUnit(units::Length unit)
{
    for (LengthEdit* field : {distanceField_, secondField_, thicknessField_}) {
        field->setUnit(unit);
    }
}

void ExtrudePanel::focusDistance()
{
    distanceField_->setFocus(Qt::OtherFocusReason);
    distanceField_->selectAll();
}

double ExtrudePanel::distance() const
{
    return currentDistance();
}

QString ExtrudePanel::distanceExpression() const
{
    return distanceField_->expressionText();
}

double ExtrudePanel::secondDistance() const
{
    return std::abs(secondField_->value().value_or(lastSecondDistance_));
}

QString ExtrudePanel::secondDistanceExpression() const
{
    return isChosen(directionRow_, kTwoSides) ? secondField_->expressionText() : QString();
}

std::string ExtrudePanel::direction() const
{
    if (isChosen(directionRow_, kTwoSides)) {
        return "two_sides";
    }
    return isChosen(directionRow_, kSymmetric) ? "symmetric" : "one_side";
}

int ExtrudePanel::operation() const
{
    if (isChosen(operationRow_, kCut)) {
        return kCut;
    }
    return isChosen(operationRow_, kJoin) ? kJoin : kNewBody;
}

double ExtrudePanel::thickness() const
{
    if (!isChosen(fillRow_, kThinWall)) {
        return 0.0;
    }
    return thicknessField_->value().value_or(lastThickness_);
}

QString ExtrudePanel::thicknessExpression() const
{
    return isChosen(fillRow_, kThinWall) ? thicknessField_->expressionText() : QString();
}

std::string ExtrudePanel::wallSide() const
{
    if (isChosen(wallRow_, kOutside)) {
        return "outside";
    }
    return isChosen(wallRow_, kCenter) ? "center" : "inside";
}

bool ExtrudePanel::eventFilter(QObject* watched, QEvent* event)
{
    const bool field = watched == distanceField_ || watched == secondField_ || watched == thicknessField_;
    if (field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (okButton_->isEnabled() && distanceField_->value()) {
                emit accepted();
                return true;
            }
        } else if (key == Qt::Key_Escape) {
            emit cancelled();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ExtrudePanel::showDistance(double value)
{
    distanceField_->setValue(value);
}

double ExtrudePanel::currentDistance() const
{
    return distanceField_->value().value_or(lastDistance_);
}

void ExtrudePanel::setOperation(int operation)
{
    operationRow_->setCurrentIndex(operation);
    const double size = std::abs(currentDistance());
    lastDistance_ = operation == kCut ? -size : size;
    showDistance(lastDistance_);
}

void ExtrudePanel::setSubtitle(const QString& title, const QString& target)
{
    subtitle_->setText(target.isEmpty() ? title : tr("%1  \u00b7  on %2").arg(title, target));
}

void ExtrudePanel::updateDirectionRows()
{
    const bool twoSides = isChosen(directionRow_, kTwoSides);
    secondLabel_->setVisible(twoSides);
    secondField_->setVisible(twoSides);
    adjustSize();
    emit rowsChanged();
}

void ExtrudePanel::updateThinWallRows()
{
    const bool thin = isChosen(fillRow_, kThinWall);
    thicknessLabel_->setVisible(thin);
    thicknessField_->setVisible(thin);
    wallLabel_->setVisible(thin);
    wallRow_->setVisible(thin);
    adjustSize();
    emit rowsChanged();
}

}  // namespace cad::ui
