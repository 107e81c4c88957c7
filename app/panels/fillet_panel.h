// The fillet panel: one value (a fillet's radius, a chamfer's distance or a shell's wall
// thickness), the shell's Direction row and the blends' Edges row. It holds values and emits
// signals; its owner builds the fillet, chamfer or shell record.
#pragma once

#include <QString>
#include <QWidget>

#include "core/base/units.h"

class QLabel;
class QPushButton;

namespace cad::ui {

class LengthEdit;
class Segmented;

class FilletPanel : public QWidget {
    Q_OBJECT

public:
    explicit FilletPanel(QWidget* parent = nullptr);

    /// A new blend or shell: the value row reads `label` ("Radius", "Distance", "Thickness") and
    /// shows the last value. Emits nothing.
    void beginCreate(const QString& label);
    /// An existing one: its value (mm) and the number of its edges in the subtitle. Emits nothing.
    void beginEdit(const QString& label, const QString& featureName, double value, int edgeCount);
    void setSubtitle(const QString& text);
    void setMessage(const QString& text, bool error);
    void setAcceptEnabled(bool enabled);
    /// Shows or hides the shell's Direction row, choosing Outside or Inside.
    void setDirection(bool visible, bool outside);
    /// Shows or hides the Edges row, choosing Tangent chain or Picked only.
    void setEdgeMode(bool visible, bool tangentChain);
    /// The value (mm) a drag of the arrow gives; emits `changed`.
    void setRadius(double radius);
    /// Shows a stored expression unchanged.
    void setRadiusExpression(const QString& expression);
    void setUnit(units::Length unit);
    /// The value field takes the keyboard focus with its whole text selected.
    void focusRadius();

    /// The field's value (mm) when it parses, else the last valid one.
    double radius() const;
    QString radiusExpression() const;
    /// Outside chosen while the Direction row shows.
    bool isOutside() const;
    /// False only while the Edges row shows with Picked only chosen.
    bool isTangentChain() const;

signals:
    void changed();
    void accepted();
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setValueLabel(const QString& label);

    double lastRadius_ = 2.0;
    QLabel* subtitle_ = nullptr;
    QLabel* valueLabel_ = nullptr;
    LengthEdit* valueField_ = nullptr;
    QLabel* directionLabel_ = nullptr;
    Segmented* directionRow_ = nullptr;
    QLabel* edgesLabel_ = nullptr;
    Segmented* edgesRow_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

}  // namespace cad::ui
