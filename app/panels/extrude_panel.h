// The extrude panel: the distance with its flip button, one side, two sides or symmetric, the
// operation against a body (new body, join, cut) and an optional thin wall. It holds values and
// emits signals; its owner builds the extrude record from the accessors.
#pragma once

#include <string>

#include <QString>
#include <QWidget>

#include "core/base/units.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace cad::ui {

class LengthEdit;
class Segmented;

class ExtrudePanel : public QWidget {
    Q_OBJECT

public:
    explicit ExtrudePanel(QWidget* parent = nullptr);

    /// A new extrusion of `title` (the profile's name or a prompt) that would join `target` (a
    /// body's name, empty for none): One side, Solid, distance 10 with the operation's sign.
    void beginCreate(const QString& title, const QString& target);
    /// An existing extrusion: its distance (mm, signed) and operation (0 new body, 1 join, 2 cut).
    void beginEdit(const QString& featureName, const QString& profile, double distance, int operation);
    /// The picked profile or the body it would join changed.
    void updateTarget(const QString& title, const QString& target);
    /// The distance (mm, signed) a drag of the arrow gives; emits `changed`.
    void setDistance(double distance);
    /// "one_side", "two_sides" or "symmetric" (exactly; anything else is one side); the second
    /// distance (mm) when above 0, and its stored expression when not empty. Emits no `changed`.
    void setDirection(const std::string& direction, double secondDistance, const QString& secondExpression);
    /// Thin wall when `thickness` (mm) is above 0, else Solid; side "outside", "center" or inside.
    /// Emits no `changed`.
    void setThinWall(double thickness, const std::string& side);
    /// Shows stored expressions in the Distance and Thickness fields; an empty text leaves its field.
    void setExpressions(const QString& distanceExpression, const QString& thicknessExpression);
    void setMessage(const QString& text, bool error);
    void setAcceptEnabled(bool enabled);
    void setUnit(units::Length unit);
    /// The Distance field takes the keyboard focus with its whole text selected.
    void focusDistance();

    /// The Distance field's value (mm, signed) when it parses, else the last valid one.
    double distance() const;
    QString distanceExpression() const;
    /// The second side's distance (mm), never negative.
    double secondDistance() const;
    /// The Distance 2 field's expression while Two sides is chosen, else empty.
    QString secondDistanceExpression() const;
    std::string direction() const;
    /// 2 Cut, 1 Join, else 0 (new body).
    int operation() const;
    /// 0 unless Thin wall is chosen; then the Thickness field's value (mm) when it parses (even 0
    /// or less), else the last positive one.
    double thickness() const;
    QString thicknessExpression() const;
    std::string wallSide() const;

signals:
    void changed();
    void rowsChanged();
    void accepted();
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDistance(double value);
    /// The field's value when it parses, else `lastDistance_`.
    double currentDistance() const;
    /// Chooses the operation (0, 1, 2): the distance keeps its size and gets the operation's sign.
    void setOperation(int operation);
    void setSubtitle(const QString& title, const QString& target);
    void updateDirectionRows();
    void updateThinWallRows();

    double lastDistance_ = 10.0;
    double lastThickness_ = 2.0;
    double lastSecondDistance_ = 5.0;

    QLabel* subtitle_ = nullptr;
    LengthEdit* distanceField_ = nullptr;
    QToolButton* flipButton_ = nullptr;
    Segmented* directionRow_ = nullptr;
    QLabel* secondLabel_ = nullptr;
    LengthEdit* secondField_ = nullptr;
    Segmented* operationRow_ = nullptr;
    Segmented* fillRow_ = nullptr;
    QLabel* thicknessLabel_ = nullptr;
    LengthEdit* thicknessField_ = nullptr;
    QLabel* wallLabel_ = nullptr;
    Segmented* wallRow_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

}  // namespace cad::ui
