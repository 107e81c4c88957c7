// The user's preferences: how new documents start, which sizes the hole panel starts on, the
// sheet-metal starting values and the 3D mouse's behaviour, kept in the user's Qt settings under
// "prefs/". Read afresh wherever a preference is needed; only the preferences dialog writes them.
#pragma once

#include <string>

#include "core/base/units.h"

namespace cad::ui {

struct Preferences {
    /// The length unit new documents start with.
    units::Length unit = units::Length::Millimeters;
    /// The default physical material of new documents (a catalogue key); empty for none.
    std::string material;
    /// "document", "metric" or "inch": the sizes the hole and thread panel starts on.
    std::string holeStandard = "document";
    /// Starting sheet thickness, millimetres (greater than 0).
    double sheetThickness = 1.5;
    /// Starting inside bend radius, millimetres; 0 means the thickness.
    double sheetBendRadius = 0.0;
    /// The 3D mouse's speed factor (the dialog keeps it within 0.1 to 5).
    double spaceSpeed = 1.0;
    bool spaceInvertPan = false;
    bool spaceInvertZoom = false;
    bool spaceInvertTurn = false;
    bool spaceLevelHorizon = true;
    bool spaceDominant = false;

    /// Reads every "prefs/" key of the default settings over the defaults above. An unknown
    /// unit gives millimetres, an unknown material none; a number that is not finite, a
    /// thickness of 0 or less and a negative bend radius give their defaults.
    static Preferences load();
    /// Writes every field to its key: the unit as its suffix ("mm", "in", ...).
    void save() const;

    bool operator==(const Preferences&) const = default;
};

}  // namespace cad::ui
