// The text panel: a sketch text and its style (font, size and what it measures, alignment, anchor,
// direction or path, angle, and the finer letter settings in a folding section). It holds values
// only: it shows a text style, gives the current one back, writes it into a command record and
// signals changes, acceptance and cancellation.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <gp_Pnt2d.hxx>

#include "core/base/units.h"
#include "core/commands/command_record.h"
#include "core/sketch/entity.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace cad::ui {

class LengthEdit;
class Segmented;

class TextPanel : public QWidget {
    Q_OBJECT

public:
    explicit TextPanel(QWidget* parent = nullptr);

    /// Shows a text style; `editing` captions the main button "Update" instead of "OK"; `pathNames`
    /// are the curves offered as paths. Emits nothing.
    void loadText(const sketch::Text& style, bool editing, const QStringList& pathNames);
    /// The text entry takes the keyboard focus with its whole text selected.
    void focusText();
    /// The current values as a text style anchored at `position` (millimetres).
    sketch::Text style(const gp_Pnt2d& position = gp_Pnt2d(0.0, 0.0)) const;
    /// Writes every text option of the current style into `record` (each key once) and returns it.
    CommandRecord writeParameters(CommandRecord record) const;
    void setAcceptEnabled(bool enabled);
    void setMessage(const QString& text, bool error);
    /// The document's length unit: the size units offered and the unit of the length fields.
    void setUnit(units::Length unit);

signals:
    void changed();
    void accepted();
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMainGrid();
    void buildMore();
    void connectChanges();
    /// Millimetres per unit of the chosen size unit.
    double sizeFactor() const;
    void sizeUnitChosen();
    void sizeEdited();
    void showSize(double millimetres);
    void updatePathRows();
    void toggleMore(bool open);
    /// A ratio field's value: percent when the text is the one shown from the style, else typed.
    double ratioValue(const LengthEdit* field, double loaded, double fallback) const;

    units::Length unit_ = units::Length::Millimeters;
    QPlainTextEdit* textEntry_ = nullptr;
    QComboBox* fontList_ = nullptr;
    QToolButton* bold_ = nullptr;
    QToolButton* italic_ = nullptr;
    LengthEdit* size_ = nullptr;
    QComboBox* sizeUnit_ = nullptr;
    Segmented* sizeIs_ = nullptr;
    Segmented* align_ = nullptr;
    Segmented* anchor_ = nullptr;
    Segmented* direction_ = nullptr;
    QComboBox* pathList_ = nullptr;
    QToolButton* flip_ = nullptr;
    LengthEdit* pathOffset_ = nullptr;
    LengthEdit* angle_ = nullptr;
    QToolButton* moreToggle_ = nullptr;
    QWidget* more_ = nullptr;
    LengthEdit* leading_ = nullptr;
    LengthEdit* tracking_ = nullptr;
    QToolButton* kerning_ = nullptr;
    QToolButton* allCaps_ = nullptr;
    LengthEdit* width_ = nullptr;
    LengthEdit* height_ = nullptr;
    LengthEdit* shift_ = nullptr;
    LengthEdit* turn_ = nullptr;
    std::vector<QWidget*> pathRows_;
    std::vector<QWidget*> angleRows_;
    QLabel* message_ = nullptr;
    QPushButton* okButton_ = nullptr;
    /// The texts the size and ratio fields were last given by the program, with the exact values
    /// behind them: an untouched field gives back the value it was loaded with.
    QString shownSize_;
    QString shownLeading_;
    QString shownWidth_;
    QString shownHeight_;
    double loadedLeading_ = 1.2;
    double loadedWidth_ = 1.0;
    double loadedHeight_ = 1.0;
};

}  // namespace cad::ui
