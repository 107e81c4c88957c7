// What the window's forms share: their texts, the title of an edit, stored expressions shown
// again, and an expression turned over.
#include "app/forms/window_forms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QCoreApplication>

namespace cad::ui {

QString formText(const char* text)
{
    return QCoreApplication::translate("cad::ui::MainWindow", text);
}

std::string formPicks(const FeatureForm& form, const QString& key)
{
    const std::vector<std::string> picks = form.picks(key);
    return picks.empty() ? std::string() : picks.front();
}

FeatureForm::Field pickField(const char* key, const char* label, const ReferencePicker::Filter& filter,
                             bool multi, const char* tooltip)
{
    FeatureForm::Field field;
    field.key = key;
    field.label = formText(label);
    field.kind = FeatureForm::FieldKind::Pick;
    field.pickFilter = filter;
    field.multi = multi;
    if (tooltip != nullptr) field.tooltip = formText(tooltip);
    return field;
}

FeatureForm::Field targetPickField(const char* key, const char* label, const ReferencePicker::Filter& filter,
                                   const char* tooltip)
{
    FeatureForm::Field field = pickField(key, label, filter, true, tooltip);
    field.showWhenKey = "what";
    field.showValues = {key};
    return field;
}

FeatureForm::Field valueField(const char* key, const char* label, FeatureForm::FieldKind kind, double value,
                              const char* tooltip)
{
    FeatureForm::Field field;
    field.key = key;
    field.label = formText(label);
    field.kind = kind;
    field.lengthDefault = value;
    if (std::isfinite(value)) field.intDefault = static_cast<int>(std::clamp(std::trunc(value), -1e9, 1e9));
    if (tooltip != nullptr) field.tooltip = formText(tooltip);
    return field;
}

ReferencePicker::Filter lineFilter()
{
    ReferencePicker::Filter filter;
    filter.axes = filter.edges = filter.sketchCurves = true;
    return filter;
}

QString editTitle(const DocumentObject& object)
{
    return formText("Edit %1").arg(
        QString::fromStdString(object.label().empty() ? object.name() : object.label()));
}

void loadStoredExpressions(FeatureForm& form, const Json& stored)
{
    const auto expressions = stored.is_object() ? stored.find("expressions") : stored.end();
    if (!stored.is_object() || expressions == stored.end() || !expressions->is_object()) {
        return;
    }
    for (const auto& [key, entry] : expressions->items()) {
        const auto text = entry.is_object() ? entry.find("text") : entry.end();
        if (entry.is_object() && text != entry.end() && text->is_string()) {
            form.setExpression(QString::fromStdString(key), QString::fromStdString(text->get<std::string>()));
        }
    }
}

std::optional<int> storedWholeNumber(const Json& value, int low, int high)
{
    if (value.is_number_integer()) {
        const long long number =
            value.is_number_unsigned()
                ? static_cast<long long>(std::min<std::uint64_t>(value.get<std::uint64_t>(), high))
                : value.get<long long>();
        return static_cast<int>(std::clamp<long long>(number, low, high));
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number)) return std::nullopt;
        // Clamped before the conversion: a double beyond int has no int value.
        return static_cast<int>(
            std::clamp(std::trunc(number), static_cast<double>(low), static_cast<double>(high)));
    }
    return std::nullopt;
}

QString negatedExpression(const QString& expression)
{
    const QString text = expression.trimmed();
    if (text.startsWith("-(") && text.endsWith(')')) {
        // Only when the outer parentheses enclose the whole rest: "-(a)*(b)" is not "-(...)".
        int depth = 0;
        bool encloses = true;
        for (qsizetype i = 1; i < text.size(); ++i) {
            depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
            if (depth == 0 && i != text.size() - 1) {
                encloses = false;
                break;
            }
        }
        if (encloses) {
            return text.mid(2, text.size() - 3);
        }
    }
    return QStringLiteral("-(%1)").arg(text);
}

}  // namespace cad::ui
