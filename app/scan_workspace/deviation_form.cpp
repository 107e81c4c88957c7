// The Deviation form: picks a scan and a body, the tolerance within which the scan counts as on
// the body and the colour scale, and compares them once the form has closed.
#include <utility>

#include "app/forms/form_card.h"
#include "app/forms/window_forms.h"
#include "app/scan_workspace/scan_analysis_forms.h"
#include "app/scan_workspace/scan_form_parts.h"
#include "core/document/document.h"
#include "core/document/references.h"
#include "core/scan/deviation_object.h"

namespace cad::ui {
namespace {

/// A number the analysis' definition holds under `key`, else `fallback`.
double analysisNumber(const DeviationObject* analysis, const char* key, double fallback)
{
    if (analysis == nullptr || !analysis->params().is_object()) {
        return fallback;
    }
    const auto found = analysis->params().find(key);
    return found != analysis->params().end() && found->is_number() ? found->get<double>() : fallback;
}

/// The text the analysis' definition holds under `key`; empty when it holds none.
std::string analysisText(const DeviationObject& analysis, const char* key)
{
    if (!analysis.params().is_object()) {
        return {};
    }
    const auto found = analysis.params().find(key);
    return found != analysis.params().end() && found->is_string() ? found->get<std::string>() : std::string();
}

FeatureForm::Field deviationLengthField(const char* key, const char* label, double value, const char* tooltip)
{
    FeatureForm::Field field =
        numberField(QString::fromLatin1(key), formText(label), value, formText(tooltip));
    field.kind = FeatureForm::FieldKind::Length;
    return field;
}

}  // namespace

Result<CommandRecord> buildDeviationRecord(const Document& document, const FeatureForm& form,
                                           const std::string& edited)
{
    const ScanObject* scan = formScan(document, form);
    if (scan == nullptr) {
        return Error{formText("Pick the scan.").toStdString()};
    }
    const std::vector<std::string> bodies = form.picks(QStringLiteral("body"));
    if (bodies.empty()) {
        return Error{formText("Pick the body to compare.").toStdString()};
    }
    const DeviationObject* analysis = edited.empty() ? nullptr : document.findAs<DeviationObject>(edited);
    if (analysis != nullptr && scan != document.findAs<ScanObject>(analysis->scanName())) {
        // edit_deviation has no scan to change: writing nothing would compare the old scan
        // while the form showed another.
        return Error{formText("An analysis keeps its scan; make a new one for another scan.").toStdString()};
    }
    const double tolerance = form.length(QStringLiteral("tolerance"));
    if (!(tolerance > 0.0)) {
        return Error{formText("The tolerance must be more than zero.").toStdString()};
    }
    CommandRecord record(edited.empty() ? "add_deviation" : "edit_deviation");
    if (edited.empty()) {
        record.set("scan", formScanName(form));
    } else {
        record.set("deviation", edited);
    }
    record.set("body", referencedObjectName(bodies.front()));
    record.set("tolerance", tolerance);
    record.set("range", form.length(QStringLiteral("range")));
    return record;
}

void openDeviationForm(FormCard& card, const ScanFormWindow& window, const std::string& name)
{
    const Document* document = &card.document();
    const std::optional<const DeviationObject*> edited = editedObject<DeviationObject>(*document, name);
    if (!edited) {
        return;
    }
    const DeviationObject* analysis = *edited;
    const std::string scanName = analysis != nullptr      ? analysis->scanName()
                                 : window.currentScanName ? window.currentScanName()
                                                          : std::string();
    const std::string bodyName = analysis != nullptr ? analysisText(*analysis, "body") : std::string();

    FeatureForm::Spec spec;
    spec.title = analysis != nullptr ? editTitle(*analysis) : formText("Deviation");
    spec.icon = QStringLiteral("deviation");
    spec.acceptText = analysis != nullptr ? formText("OK") : formText("Compare");
    FeatureForm::Field body;
    body.key = QStringLiteral("body");
    body.label = formText("Body");
    body.kind = FeatureForm::FieldKind::Pick;
    body.pickFilter.bodies = true;
    body.tooltip = formText("The model to compare with the scan");
    spec.fields = {scanPickField(), body,
                   deviationLengthField("tolerance", "Tolerance", analysisNumber(analysis, "tolerance", 0.1),
                                        "Within this is green"),
                   deviationLengthField("range", "Color range", analysisNumber(analysis, "range", 0.0),
                                        "The colors' full scale; 0 sets it from the tolerance")};

    FormSession session;
    session.command = [document, edited = name](const FeatureForm& form) {
        return buildDeviationRecord(*document, form, edited);
    };
    session.onAccept = deferredAccept(window.context, session.command, window.runDeviationStep);
    const bool editing = analysis != nullptr;
    card.show(spec, std::move(session), [scanName, bodyName, editing](FeatureForm& form) {
        if (!scanName.empty()) {
            form.setPicks(QStringLiteral("scan"), {scanName});
        }
        if (editing && !bodyName.empty()) {
            form.setPicks(QStringLiteral("body"), {bodyName});
        }
        form.setActivePick(editing ? QString() : QStringLiteral("body"));
    });
}

}  // namespace cad::ui
