// The Nest Parts form: copies of the picked bodies' cut drawings laid out on sheets, shown below the
// X axis, and OK ("Save...") storing the sheet settings and writing the sheets as DXF or SVG. The
// document is not changed; the record and the preview share one nest per refresh.
#include <cmath>
#include <memory>

#include <QSettings>

#include "app/forms/drawing_files.h"
#include "app/forms/drawing_forms.h"
#include "app/forms/form_card.h"
#include "app/forms/window_forms.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/references.h"
#include "core/exchange/body_cut_drawing.h"

namespace cad::ui {
namespace {

using Field = FeatureForm::Field;
using Kind = FeatureForm::FieldKind;

/// The sheet settings the form starts from, and the field each fills.
struct NestSetting {
    const char* key;
    const char* field;
    const char* label;
    double fallback;
};

const NestSetting kLengthSettings[] = {
    {"nest/width", "sheet_width", "Sheet width", 600.0},
    {"nest/height", "sheet_height", "Sheet height", 400.0},
    {"nest/spacing", "spacing", "Spacing", 3.0},
    {"nest/margin", "margin", "Margin", 5.0},
};

double storedLength(const QSettings& settings, const NestSetting& setting)
{
    bool ok = false;
    const double value = settings.value(setting.key, setting.fallback).toDouble(&ok);
    return ok && std::isfinite(value) ? value : setting.fallback;
}

FeatureForm::Spec nestSpec()
{
    const QSettings settings;
    Field bodies;
    bodies.key = "bodies";
    bodies.label = formText("Parts");
    bodies.kind = Kind::Pick;
    bodies.multi = true;
    bodies.pickFilter.bodies = true;
    bodies.tooltip = formText("The bodies to cut; click again to drop one");

    Field quantity;
    quantity.key = "quantity";
    quantity.label = formText("Of each");
    quantity.kind = Kind::Integer;
    quantity.intDefault = 1;
    quantity.intMin = 1;
    quantity.intMax = 1000;

    FeatureForm::Spec spec;
    spec.title = formText("Nest Parts");
    spec.icon = "nest";
    spec.acceptText = formText("Save...");
    spec.fields = {bodies, quantity};
    for (const NestSetting& setting : kLengthSettings) {
        Field length;
        length.key = setting.field;
        length.label = formText(setting.label);
        length.kind = Kind::Length;
        length.lengthDefault = storedLength(settings, setting);
        spec.fields.push_back(length);
    }

    Field turning;
    turning.key = "turning";
    turning.label = formText("Turn parts to fit");
    turning.kind = Kind::Flag;
    turning.flagDefault = settings.value("nest/turning", true).toBool();

    spec.fields.push_back(turning);
    spec.fields.push_back(drawingFormatField(QStringLiteral("nest/format")));
    return spec;
}

/// What the nest depends on besides the document, to tell refreshes apart.
Json nestDefinition(const FeatureForm& form)
{
    Json definition{{"bodies", form.picks("bodies")},
                    {"quantity", form.integer("quantity")},
                    {"turning", form.flag("turning")}};
    for (const NestSetting& setting : kLengthSettings) {
        definition[setting.field] = form.length(setting.field);
    }
    return definition;
}

}  // namespace

Result<geometry::Nest> nestOfForm(const Document& document, const FeatureForm& form)
{
    std::vector<geometry::NestPart> parts;
    for (const std::string& pick : form.picks("bodies")) {
        const std::string name = referencedObjectName(pick);
        Result<CutDrawing> drawing = bodyCutDrawing(document, name, std::string());
        if (!drawing.ok()) {
            return Error{drawing.error()};
        }
        const DocumentObject* object = document.findByName(name);
        geometry::NestPart part;
        part.name = object == nullptr ? name : object->label().empty() ? object->name() : object->label();
        part.curves = std::move(drawing->curves);
        part.width = drawing->width;
        part.height = drawing->height;
        part.thickness = drawing->thickness;
        part.quantity = form.integer("quantity");
        parts.push_back(std::move(part));
    }
    if (parts.empty()) {
        return Error{"Click the bodies to cut."};
    }
    geometry::SheetSettings sheet;
    sheet.sheetWidth = form.length("sheet_width");
    sheet.sheetHeight = form.length("sheet_height");
    sheet.spacing = form.length("spacing");
    sheet.margin = form.length("margin");
    sheet.turning = form.flag("turning");
    return geometry::nestParts(parts, sheet);
}

QString nestToast(const QString& fileName, const geometry::Nest& nest)
{
    // std::lround rounds halves away from zero: a share of 0.125 shows as 13.
    const long percent = std::lround(nest.usedShare * 100.0);
    return formText("Saved %1  \u00B7  %2 parts on %3 sheet(s), %4% used")
        .arg(fileName)
        .arg(static_cast<qulonglong>(nest.placed.size()))
        .arg(nest.sheets)
        .arg(percent);
}

void openNestForm(FormCard& card, const DrawingFormWindow& window)
{
    Document* document = &card.document();
    FormCard* shown = &card;
    // The record and the preview of one refresh share one nest.
    auto memo = std::make_shared<RefreshMemo<Result<geometry::Nest>>>();
    const auto compute = [document, shown, memo](const FeatureForm& form) -> const Result<geometry::Nest>& {
        return memo->get(shown->refreshCount(), nestDefinition(form),
                         [&] { return nestOfForm(*document, form); });
    };

    FormSession session;
    session.command = [compute](const FeatureForm& form) -> Result<CommandRecord> {
        if (const auto& nest = compute(form); !nest.ok()) {
            return Error{nest.error()};
        }
        return CommandRecord("nest_parts");
    };
    session.preview = [compute](const FeatureForm& form) -> TopoDS_Shape {
        const auto& nest = compute(form);
        if (!nest.ok()) {
            return {};
        }
        const double h = form.length("sheet_height");
        return drawingPreviewShape(nest->curves,
                                   [h](const gp_Pnt2d& p) { return gp_Pnt(p.X(), p.Y() - h - 20.0, 0.0); });
    };
    session.onAccept = [document, window, shown](const FeatureForm& form) {
        const Result<geometry::Nest> nest = nestOfForm(*document, form);
        if (!nest.ok()) {
            shown->form().setMessage(QString::fromStdString(nest.error()), true);
            return false;
        }
        QSettings settings;
        for (const NestSetting& setting : kLengthSettings) {
            settings.setValue(setting.key, form.length(setting.field));
        }
        settings.setValue("nest/turning", form.flag("turning"));
        settings.setValue("nest/format", form.choice("format"));
        settings.sync();
        const geometry::Nest& made = *nest;
        return saveFormDrawing(shown->form(), window, made.curves, document->lengthUnit(),
                               formText("Save the nest"), QStringLiteral("Nest"),
                               [&made](const QString& fileName) { return nestToast(fileName, made); });
    };
    const auto init = [document, window](FeatureForm& form) {
        if (!window.browserSelection) {
            return;
        }
        std::vector<std::string> names;
        for (const ObjectId id : window.browserSelection()) {
            if (const auto* body = dynamic_cast<const GeometryObject*>(document->findById(id))) {
                names.push_back(body->name());
            }
        }
        if (!names.empty()) {
            form.setPicks("bodies", names);
        }
    };
    card.show(nestSpec(), std::move(session), init);
}

}  // namespace cad::ui
