// The operation form's row builders and each machining kind's Passes and Linking rows.
#include "app/cam_workspace/operation_fields.h"

#include "app/forms/window_forms.h"

namespace cad::ui {

using Field = FeatureForm::Field;
using Kind = FeatureForm::FieldKind;

namespace {

Field& append(FeatureForm::Spec& spec, const QString& key, const QString& label, Kind kind, const QString& section)
{
    Field& field = spec.fields.emplace_back();
    field.key = key;
    field.label = label;
    field.kind = kind;
    field.section = section;
    return field;
}

}  // namespace

Field& addNumberField(FeatureForm::Spec& spec, const QString& key, const QString& label, Kind kind, double value,
                      const QString& section, const QString& tooltip)
{
    Field& field = append(spec, key, label, kind, section);
    field.lengthDefault = value;
    field.tooltip = tooltip;
    return field;
}

Field& addChoiceField(FeatureForm::Spec& spec, const QString& key, const QString& label, const QStringList& values,
                      const QStringList& labels, const QString& value, const QString& section)
{
    Field& field = append(spec, key, label, Kind::Choice, section);
    field.values = values;
    field.labels = labels;
    field.choiceDefault = value;
    return field;
}

Field& addFlagField(FeatureForm::Spec& spec, const QString& key, const QString& label, bool on, const QString& section)
{
    Field& field = append(spec, key, label, Kind::Flag, section);
    field.flagDefault = on;
    return field;
}

Field& addIntegerField(FeatureForm::Spec& spec, const QString& key, const QString& label, int value, int minimum,
                       int maximum, const QString& section)
{
    Field& field = append(spec, key, label, Kind::Integer, section);
    field.intDefault = value;
    field.intMin = minimum;
    field.intMax = maximum;
    return field;
}

Field& addHeightReferenceField(FeatureForm::Spec& spec, const QString& key, const QString& label, const QString& value)
{
    Field& field = addChoiceField(spec, key, label,
                                  {"stock_top", "stock_bottom", "model_top", "model_bottom", "selection", "work"},
                                  {formText("Stock top"), formText("Stock bottom"), formText("Model top"),
                                   formText("Model bottom"), formText("Selection"), formText("Work zero")},
                                  value, formText("Heights"));
    field.asCombo = true;
    return field;
}

void appendPassFields(FeatureForm::Spec&, const std::string&, const std::vector<OperationChoice>&)
{
}

void appendLinkingFields(FeatureForm::Spec&, const std::string&)
{
}

}  // namespace cad::ui
