// Loading and saving the user's preferences in the default Qt settings.
#include "app/chrome/preferences.h"

#include <algorithm>
#include <cmath>

#include <QSettings>
#include <QString>

#include "core/document/material.h"

namespace cad::ui {
namespace {

/// The number stored under `key`, or `fallback` when it is missing or not a finite number.
double readNumber(const QSettings& settings, const char* key, double fallback)
{
    bool ok = false;
    const double value = settings.value(QLatin1String(key), fallback).toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

bool readFlag(const QSettings& settings, const char* key, bool fallback)
{
    return settings.value(QLatin1String(key), fallback).toBool();
}

}  // namespace

Preferences Preferences::load()
{
    const QSettings settings;
    Preferences preferences;
    const std::string unit =
        settings.value(QStringLiteral("prefs/unit"), QStringLiteral("mm")).toString().toStdString();
    preferences.unit = units::parseUnit(unit).value_or(units::Length::Millimeters);
    preferences.material =
        settings.value(QStringLiteral("prefs/material"), QString()).toString().toStdString();
    if (findMaterial(preferences.material) == nullptr) {
        preferences.material.clear();
    }
    preferences.holeStandard =
        settings.value(QStringLiteral("prefs/holeStandard"), QStringLiteral("document"))
            .toString()
            .toStdString();
    preferences.sheetThickness = readNumber(settings, "prefs/sheetThickness", 1.5);
    if (preferences.sheetThickness <= 0.0) {
        preferences.sheetThickness = 1.5;
    }
    preferences.sheetBendRadius = std::max(0.0, readNumber(settings, "prefs/sheetBendRadius", 0.0));
    preferences.spaceSpeed = readNumber(settings, "prefs/spaceSpeed", 1.0);
    preferences.spaceInvertPan = readFlag(settings, "prefs/spaceInvertPan", false);
    preferences.spaceInvertZoom = readFlag(settings, "prefs/spaceInvertZoom", false);
    preferences.spaceInvertTurn = readFlag(settings, "prefs/spaceInvertTurn", false);
    preferences.spaceLevelHorizon = readFlag(settings, "prefs/spaceLevelHorizon", true);
    preferences.spaceDominant = readFlag(settings, "prefs/spaceDominant", false);
    return preferences;
}

void Preferences::save() const
{
    QSettings settings;
    settings.setValue(QStringLiteral("prefs/unit"), QString::fromLatin1(units::unitSuffix(unit)));
    settings.setValue(QStringLiteral("prefs/material"), QString::fromStdString(material));
    settings.setValue(QStringLiteral("prefs/holeStandard"), QString::fromStdString(holeStandard));
    settings.setValue(QStringLiteral("prefs/sheetThickness"), sheetThickness);
    settings.setValue(QStringLiteral("prefs/sheetBendRadius"), sheetBendRadius);
    settings.setValue(QStringLiteral("prefs/spaceSpeed"), spaceSpeed);
    settings.setValue(QStringLiteral("prefs/spaceInvertPan"), spaceInvertPan);
    settings.setValue(QStringLiteral("prefs/spaceInvertZoom"), spaceInvertZoom);
    settings.setValue(QStringLiteral("prefs/spaceInvertTurn"), spaceInvertTurn);
    settings.setValue(QStringLiteral("prefs/spaceLevelHorizon"), spaceLevelHorizon);
    settings.setValue(QStringLiteral("prefs/spaceDominant"), spaceDominant);
}

}  // namespace cad::ui
