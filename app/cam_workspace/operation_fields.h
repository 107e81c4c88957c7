// The rows of the operation form: five builders that append a row to a form description and hand
// it back (so that the caller can still set its show-when rule or tooltip), and each machining
// kind's Passes and Linking rows. Lengths are millimetres, angles degrees.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/forms/feature_form.h"
#include "core/base/json.h"

namespace cad::ui {

/// What a feed per minute shows after its length unit: "300 mm/min".
inline constexpr char kPerMinute[] = "/min";

/// A length, angle or plain number row.
FeatureForm::Field& addNumberField(FeatureForm::Spec& spec, const QString& key, const QString& label,
                                   FeatureForm::FieldKind kind, double value, const QString& section,
                                   const QString& tooltip = {});
/// A choice row; `labels` are the texts shown for `values`.
FeatureForm::Field& addChoiceField(FeatureForm::Spec& spec, const QString& key, const QString& label,
                                   const QStringList& values, const QStringList& labels, const QString& value,
                                   const QString& section);
FeatureForm::Field& addFlagField(FeatureForm::Spec& spec, const QString& key, const QString& label, bool on,
                                 const QString& section);
FeatureForm::Field& addIntegerField(FeatureForm::Spec& spec, const QString& key, const QString& label,
                                    int value, int minimum, int maximum, const QString& section);
/// A drop-down of the height references (stock top and bottom, model top and bottom, selection,
/// work zero) in the "Heights" section.
FeatureForm::Field& addHeightReferenceField(FeatureForm::Spec& spec, const QString& key, const QString& label,
                                            const QString& value);

/// An entry of the "Rest machining after" choice: an operation's name and the text shown for it.
struct OperationChoice {
    QString value;
    QString label;
};

/// The kind's rows of the "Passes" section. `restFrom` lists the setup's other operations for the
/// pocket's "Rest machining after" drop-down, after its "None" entry (which this adds).
void appendPassFields(FeatureForm::Spec& spec, const std::string& kind,
                      const std::vector<OperationChoice>& restFrom);
/// The kind's rows of the "Linking" section; facing, drilling, V-carving and thread milling have none.
void appendLinkingFields(FeatureForm::Spec& spec, const std::string& kind);

/// The choice an operation stored as `stored` (its definition) is computed with while it holds no
/// `key`, where that differs from the row's default for a new operation; empty otherwise. A contour
/// made without an entry plunges, and a drilling operation without a cycle taps with a tap and
/// bores with a reamer, while a new one in the form starts at a ramp and at drilling: filled from
/// a stored operation, the form shows what the operation does, so OK without a change keeps it.
QString choiceWhenNotStored(const Json& stored, std::string_view key);
/// The same for a number: a trace without a depth cuts at its curves and a dwelling cycle without
/// a dwell drills without a pause, while a new one in the form starts at 0.5 mm and 0.5 s.
std::optional<double> numberWhenNotStored(const Json& stored, std::string_view key);

}  // namespace cad::ui
