// What the window's forms share: their texts, the title of an edit, stored expressions shown
// again, and an expression turned over.
#include "app/forms/window_forms.h"

#include <QCoreApplication>

#include "app/forms/feature_form.h"

namespace cad::ui {

QString formText(const char* text)
{
    return QCoreApplication::translate("cad::ui::MainWindow", text);
}

QString editTitle(const DocumentObject& object)
{
    return formText("Edit %1").arg(QString::fromStdString(object.label().empty() ? object.name() : object.label()));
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
