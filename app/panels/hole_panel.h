// The hole panel: for holes the type, a standard size or a custom diameter, the fit, the extent
// and depth and a cosmetic or modelled thread; for threads the size (or automatic from the face),
// the length and the thread's kind. It writes its values into the owner's hole or thread record.
#pragma once

#include <QString>
#include <QWidget>

#include "core/base/units.h"
#include "core/commands/command_record.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace cad {
struct HoleSpec;
struct ThreadSpec;
}  // namespace cad

namespace cad::ui {

class LengthEdit;
class Segmented;

class HolePanel : public QWidget {
    Q_OBJECT

public:
    explicit HolePanel(QWidget* parent = nullptr);

    /// Lays the panel out for new holes: the preferred standard's M6 or 1/4-20, fit Normal,
    /// through, cosmetic; Place chosen and Move disabled.
    void showHoleOptions();
    /// Lays the panel out for a new thread: automatic size, full length, cosmetic.
    void showThreadOptions();
    /// Loads an existing hole's settings.
    void editHole(const HoleSpec& settings);
    /// Loads an existing thread's settings (size, length, modelled).
    void editThread(const ThreadSpec& settings);
    /// `record` with the panel's values set (lengths in mm; fields that do not parse give their
    /// fallbacks).
    CommandRecord writeParameters(CommandRecord record) const;

    /// The Depth field's value (mm) when it parses, else 10.
    double depth() const;
    /// Hole layout with Blind chosen.
    bool isBlind() const;
    /// Move chosen while the Holes row shows.
    bool isMoveMode() const;
    /// The Depth field shows `depth` (mm); emits `changed`.
    void setDepth(double depth);
    /// Enables Move; disabling it while chosen chooses Place, without a signal.
    void setMoveAllowed(bool allowed);
    void setPlacementVisible(bool visible);
    /// Enables OK; a non-empty caption replaces its text.
    void setAcceptEnabled(bool enabled, const QString& caption = QString());
    void setSubtitle(const QString& text);
    void setMessage(const QString& text, bool error);
    void setUnit(units::Length unit);

    bool threadMode() const { return threadMode_; }

signals:
    void changed();
    void accepted();
    void cancelled();

private:
    void updateRows();
    /// Fills the size list for the chosen standard, keeping the chosen size when the list has it;
    /// with `resetToDefault`, or when it has not, holes start on M6 or 1/4-20.
    void fillSizes(bool resetToDefault);
    /// Metric or Inch from the hole-standard preference and the document unit.
    void choosePreferredStandard();
    /// Metric or Inch for the size's family, then its item (else the first); false when the
    /// table does not know the size.
    void chooseSize(const std::string& size);
    /// The chosen size item's designation; empty for a custom diameter or an automatic size.
    QString chosenSize() const;
    bool inchChosen() const;

    bool threadMode_ = false;
    units::Length lengthUnit_ = units::Length::Millimeters;

    QLabel* subtitle_ = nullptr;
    QLabel* placementLabel_ = nullptr;
    Segmented* placementRow_ = nullptr;
    QLabel* typeLabel_ = nullptr;
    Segmented* typeRow_ = nullptr;
    Segmented* standardRow_ = nullptr;
    QComboBox* sizeList_ = nullptr;
    QLabel* fitLabel_ = nullptr;
    Segmented* fitRow_ = nullptr;
    QLabel* diameterLabel_ = nullptr;
    LengthEdit* diameterField_ = nullptr;
    QLabel* counterboreDiameterLabel_ = nullptr;
    LengthEdit* counterboreDiameterField_ = nullptr;
    QLabel* counterboreDepthLabel_ = nullptr;
    LengthEdit* counterboreDepthField_ = nullptr;
    QLabel* countersinkDiameterLabel_ = nullptr;
    LengthEdit* countersinkDiameterField_ = nullptr;
    QLabel* extentLabel_ = nullptr;
    Segmented* extentRow_ = nullptr;
    QLabel* depthLabel_ = nullptr;
    LengthEdit* depthField_ = nullptr;
    QLabel* threadLabel_ = nullptr;
    Segmented* threadRow_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

}  // namespace cad::ui
