// The Flat Pattern form: a sheet-metal part laid flat beside itself in the view, its size, bends and
// thickness on the message line, and OK ("Save...") writing the outline as DXF or SVG. The document
// is not changed; the record and the preview share one flat pattern per refresh.
#include <memory>
#include <optional>

#include <QFileInfo>
#include <QSettings>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <TopAbs_ShapeEnum.hxx>

#include "app/forms/drawing_files.h"
#include "app/forms/drawing_forms.h"
#include "app/forms/form_card.h"
#include "app/forms/window_forms.h"
#include "app/rendering/document_presenter.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/references.h"
#include "core/exchange/drawing_export.h"
#include "core/sheetmetal/sheet_rules.h"

namespace cad::ui {
namespace {

using Field = FeatureForm::Field;
using Kind = FeatureForm::FieldKind;

const QString kFormatKey = QStringLiteral("flat/format");

FeatureForm::Spec flatSpec()
{
    Field body;
    body.key = "body";
    body.label = formText("Part");
    body.kind = Kind::Pick;
    body.pickFilter.bodies = true;

    Field face;
    face.key = "face";
    face.label = formText("Fixed face");
    face.kind = Kind::Pick;
    face.pickFilter.faces = true;
    face.pickFilter.planarFacesOnly = true;
    face.optional = true;
    face.tooltip = formText("The flat face that stays put (default: the largest)");

    Field kFactor;
    kFactor.key = "k_factor";
    kFactor.label = formText("K-factor");
    kFactor.kind = Kind::Number;
    kFactor.lengthDefault = 0.44;
    kFactor.tooltip = formText("Where the neutral layer is, as a share of the thickness from the inside");

    Field thickness;
    thickness.key = "thickness";
    thickness.label = formText("Thickness");
    thickness.kind = Kind::Length;
    thickness.lengthDefault = 0.0;
    thickness.tooltip = formText("0: measured from the part");

    const Field format = drawingFormatField(kFormatKey);

    FeatureForm::Spec spec;
    spec.title = formText("Flat Pattern");
    spec.icon = "flat-pattern";
    spec.acceptText = formText("Save...");
    spec.fields = {body, face, kFactor, thickness, format};
    return spec;
}

/// The body the form's "body" pick names; null when none.
const GeometryObject* pickedPart(const Document& document, const FeatureForm& form)
{
    const std::vector<std::string> picks = form.picks("body");
    if (picks.empty()) {
        return nullptr;
    }
    const std::string name = referencedObjectName(picks.front());
    return name.empty() ? nullptr : document.findAs<GeometryObject>(name);
}

/// What the flat pattern depends on besides the document, to tell refreshes apart.
Json flatDefinition(const FeatureForm& form)
{
    return Json{{"body", form.picks("body")},
                {"face", form.picks("face")},
                {"k_factor", form.length("k_factor")},
                {"thickness", form.length("thickness")}};
}

}  // namespace

Result<geometry::FlatPattern> flatPatternOfForm(const Document& document, const FeatureForm& form)
{
    const GeometryObject* part = pickedPart(document, form);
    if (part == nullptr || part->shape().shape.IsNull()) {
        return Error{"Click the part to unfold."};
    }
    TopoDS_Shape fixedFace;
    if (const std::vector<std::string> faces = form.picks("face"); !faces.empty()) {
        const std::string& pick = faces.front();
        const std::size_t slash = pick.find('/');
        const std::string element = slash == std::string::npos ? pick : pick.substr(slash + 1);
        fixedFace = part->shape().names.element(element);
        if (fixedFace.IsNull() || fixedFace.ShapeType() != TopAbs_FACE) {
            return Error{"Pick a flat face of the part."};
        }
    }
    const double given = form.length("thickness");
    const std::optional<double> thickness = given > 1e-9 ? std::optional<double>(given) : std::nullopt;
    BendTable table;
    if (const std::optional<SheetRules> rules = sheetRulesOfBody(document, *part)) {
        table = rules->bendTable;
    }
    return geometry::flatPattern(part->shape().shape, form.length("k_factor"), thickness, fixedFace, 0.01,
                                 table);
}

FeatureForm::Field drawingFormatField(const QString& settingKey)
{
    Field format;
    format.key = "format";
    format.label = formText("File");
    format.kind = Kind::Choice;
    format.values = {"dxf", "svg"};
    format.labels = {formText("DXF"), formText("SVG")};
    const QString stored = QSettings().value(settingKey, QStringLiteral("dxf")).toString();
    format.choiceDefault = format.values.contains(stored) ? stored : QStringLiteral("dxf");
    return format;
}

bool saveFormDrawing(FeatureForm& form, const DrawingFormWindow& window,
                     const std::vector<DrawingCurve>& curves, units::Length unit, const QString& title,
                     const QString& baseName, const std::function<QString(const QString& fileName)>& toast)
{
    const QString path = window.chooseDrawingFile
                             ? window.chooseDrawingFile(title, baseName, form.choice("format"))
                             : QString();
    if (path.isEmpty()) {
        return false;
    }
    DrawingExportOptions options;
    options.unit = unit;
    options.construction = false;
    options.tolerance = 0.01;
    if (const Result<bool> written = exportDrawing(curves, path.toStdString(), options); !written.ok()) {
        form.setMessage(QString::fromStdString(written.error()), true);
        return false;
    }
    if (window.showToast) {
        window.showToast(toast(QFileInfo(path).fileName()));
    }
    return true;
}

QString flatPatternSummary(const geometry::FlatPattern& pattern, units::Length unit)
{
    const auto length = [unit](double mm) { return QString::fromStdString(units::formatLength(mm, unit)); };
    const QString bends = pattern.bends.size() == 1
                              ? formText("1 bend")
                              : formText("%1 bends").arg(static_cast<qulonglong>(pattern.bends.size()));
    return formText("%1 x %2  \u00B7  %3  \u00B7  %4 thick")
        .arg(length(pattern.width), length(pattern.height), bends, length(pattern.thickness));
}

void openFlatPatternForm(FormCard& card, const DrawingFormWindow& window, const std::string& partName)
{
    Document* document = &card.document();
    FormCard* shown = &card;
    // The record and the preview of one refresh share one flat pattern.
    auto memo = std::make_shared<RefreshMemo<Result<geometry::FlatPattern>>>();
    const auto compute = [document, shown,
                          memo](const FeatureForm& form) -> const Result<geometry::FlatPattern>& {
        return memo->get(shown->refreshCount(), flatDefinition(form),
                         [&] { return flatPatternOfForm(*document, form); });
    };

    FormSession session;
    session.previewColor = Quantity_Color(0.75, 0.0, 0.75, Quantity_TOC_RGB);
    session.command = [compute](const FeatureForm& form) -> Result<CommandRecord> {
        if (const auto& pattern = compute(form); !pattern.ok()) {
            return Error{pattern.error()};
        }
        return CommandRecord("flat_pattern");
    };
    session.preview = [compute, document, shown](const FeatureForm& form) -> TopoDS_Shape {
        const auto& pattern = compute(form);
        const GeometryObject* part = pickedPart(*document, form);
        if (!pattern.ok() || part == nullptr) {
            return {};
        }
        Bnd_Box box;
        BRepBndLib::Add(part->shape().shape, box, true);
        if (box.IsVoid()) {
            return {};
        }
        double xmin = 0, ymin = 0, zmin = 0, xmax = 0, ymax = 0, zmax = 0;
        box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
        shown->formPreviewMessage = flatPatternSummary(*pattern, document->lengthUnit());
        shown->formPreviewError = false;
        return drawingPreviewShape(pattern->curves, [&](const gp_Pnt2d& p) {
            return gp_Pnt(xmax + 20.0 + p.X(), ymin + p.Y(), zmin);
        });
    };
    // Another part brings its own rules; values typed for this part stay until then.
    auto rememberedPart = std::make_shared<std::string>();
    session.onChange = [document, rememberedPart](FeatureForm& form) {
        const GeometryObject* part = pickedPart(*document, form);
        const std::string name = part != nullptr ? part->name() : std::string();
        if (name == *rememberedPart) {
            return;
        }
        *rememberedPart = name;
        if (part == nullptr) {
            return;
        }
        const std::optional<SheetRules> rules = sheetRulesOfBody(*document, *part);
        form.setLength("k_factor", rules ? rules->kFactor : 0.44);
        form.setLength("thickness", rules ? rules->thickness : 0.0);
    };
    session.onAccept = [document, window, shown](const FeatureForm& form) {
        const Result<geometry::FlatPattern> pattern = flatPatternOfForm(*document, form);
        FeatureForm& writable = shown->form();
        if (!pattern.ok()) {
            writable.setMessage(QString::fromStdString(pattern.error()), true);
            return false;
        }
        QSettings().setValue(kFormatKey, form.choice("format"));
        const GeometryObject* part = pickedPart(*document, form);
        const QString shownName =
            QString::fromStdString(part->label().empty() ? part->name() : part->label());
        return saveFormDrawing(writable, window, pattern->curves, document->lengthUnit(),
                               formText("Save %1 flat").arg(shownName), shownName,
                               [](const QString& fileName) { return formText("Saved %1").arg(fileName); });
    };

    const auto init = [document, shown, partName](FeatureForm& form) {
        if (!partName.empty()) {
            form.setPicks("body", {partName});
            return;
        }
        if (shown->presenter() == nullptr) {
            return;
        }
        for (const SelectionEntry& entry : shown->presenter()->selection()) {
            const auto* body = dynamic_cast<const GeometryObject*>(document->findById(entry.objectId));
            if (body == nullptr) {
                continue;
            }
            form.setPicks("body", {body->name()});
            if (!entry.element.IsNull() && entry.element.ShapeType() == TopAbs_FACE) {
                if (const std::string element = body->shape().names.nameOf(entry.element); !element.empty()) {
                    form.setPicks("face", {body->name() + "/" + element});
                }
            }
            return;
        }
    };
    card.show(flatSpec(), std::move(session), init);
}

}  // namespace cad::ui
