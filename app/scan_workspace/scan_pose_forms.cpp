// The Align and Move Scan forms: the scan is shown live in the pose the form describes, put back
// where it is stored whenever the form closes, and OK runs one align_scan or move_scan record.
#include <array>
#include <cmath>
#include <memory>

#include <gp_Mat.hxx>
#include <gp_Quaternion.hxx>

#include "app/forms/form_card.h"
#include "app/forms/window_forms.h"
#include "app/scan_workspace/scan_form_parts.h"
#include "app/scan_workspace/scan_forms.h"
#include "core/document/document.h"
#include "core/scan/align_scan.h"

namespace cad::ui {
namespace {

using Field = FeatureForm::Field;
using Kind = FeatureForm::FieldKind;

constexpr double kPi = 3.14159265358979323846;

Field choiceField(const char* key, const char* label, const QStringList& values, const QStringList& labels,
                  const char* choice)
{
    Field field;
    field.key = QString::fromLatin1(key);
    field.label = formText(label);
    field.kind = Kind::Choice;
    field.values = values;
    field.labels = labels;
    field.choiceDefault = QString::fromLatin1(choice);
    field.asCombo = true;
    return field;
}

Field flagField(const char* key, const char* label, const char* tooltip)
{
    Field field;
    field.key = QString::fromLatin1(key);
    field.label = formText(label);
    field.kind = Kind::Flag;
    field.tooltip = formText(tooltip);
    return field;
}

FeatureForm::Spec alignSpec()
{
    Field primary;
    primary.key = QStringLiteral("primary");
    primary.label = formText("Primary");
    primary.kind = Kind::Pick;
    ReferencePicker::Filter& direction = primary.pickFilter;
    direction.originPlanes = direction.axes = direction.planes = true;
    direction.faces = direction.planarFacesOnly = direction.edges = true;
    primary.tooltip = formText("A plane or axis extracted from the scan that sets its main direction");

    Field secondary = primary;
    secondary.key = QStringLiteral("secondary");
    secondary.label = formText("Secondary");
    secondary.optional = true;
    secondary.tooltip = formText("A plane or axis that sets which way it turns about the primary");

    Field origin;
    origin.key = QStringLiteral("origin");
    origin.label = formText("Origin");
    origin.kind = Kind::Pick;
    origin.optional = true;
    ReferencePicker::Filter& point = origin.pickFilter;
    point.axes = point.origin = point.planes = point.edges = point.vertices = point.sketchPoints = true;
    origin.tooltip = formText("A point, axis or plane to bring to the origin");

    const QStringList axes{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    const QStringList axisLabels{formText("X axis"), formText("Y axis"), formText("Z axis")};
    FeatureForm::Spec spec;
    spec.title = formText("Align");
    spec.icon = QStringLiteral("align");
    spec.acceptText = formText("Align");
    spec.fields = {
        scanPickField(),
        primary,
        choiceField(
            "primary_to", "Onto",
            QStringList{QStringLiteral("XY"), QStringLiteral("XZ"), QStringLiteral("YZ")} + axes,
            QStringList{formText("XY plane"), formText("XZ plane"), formText("YZ plane")} + axisLabels, "XY"),
        flagField("flip", "Flip", "Turn the scan over"),
        flagField("rest", "Rest on plane",
                  "Then move the scan along the primary's direction until its lowest point touches that "
                  "plane: for a "
                  "scan whose bottom wasn't scanned"),
        secondary,
        choiceField("secondary_to", "Onto", axes, axisLabels, "Y"),
        flagField("flip_secondary", "Flip", "The secondary the other way round"),
        origin,
    };
    return spec;
}

const std::array<const char*, 3> kTurns{"rotate_x", "rotate_y", "rotate_z"};
const std::array<const char*, 3> kMoves{"x", "y", "z"};

FeatureForm::Spec moveSpec()
{
    FeatureForm::Spec spec;
    spec.title = formText("Move Scan");
    spec.icon = QStringLiteral("move-scan");
    spec.acceptText = formText("Move");
    spec.fields.push_back(scanPickField());
    for (const char* letter : kMoves) {
        Field turn;
        turn.key = QStringLiteral("rotate_") + QString::fromLatin1(letter);
        turn.label = formText("Turn about %1").arg(QString::fromLatin1(letter).toUpper());
        turn.kind = Kind::Angle;
        spec.fields.push_back(turn);
    }
    for (const char* letter : kMoves) {
        Field move;
        move.key = QString::fromLatin1(letter);
        move.label = formText("Move %1").arg(QString::fromLatin1(letter).toUpper());
        move.kind = Kind::Length;
        spec.fields.push_back(move);
    }
    return spec;
}

/// The alignment of the form's record, worked out once per refresh of the card.
struct AlignMemo {
    std::uint64_t refresh = 0;
    std::string text;
    Result<scan::RigidTransform> alignment = Error{std::string()};
    bool held = false;
};

/// The first pick of the field; empty without one.
std::string firstPick(const FeatureForm& form, const char* key)
{
    const std::vector<std::string> picks = form.picks(QString::fromLatin1(key));
    return picks.empty() ? std::string() : picks.front();
}

}  // namespace

CommandRecord buildAlignRecord(const FeatureForm& form)
{
    CommandRecord record("align_scan");
    record.set("scan", formScanName(form));
    record.set("primary", firstPick(form, "primary"));
    record.set("primary_to", form.choice(QStringLiteral("primary_to")).toStdString());
    if (form.flag(QStringLiteral("flip"))) {
        record.set("flip", true);
    }
    if (form.flag(QStringLiteral("rest"))) {
        record.set("rest", true);
    }
    if (const std::string secondary = firstPick(form, "secondary"); !secondary.empty()) {
        record.set("secondary", secondary);
        record.set("secondary_to", form.choice(QStringLiteral("secondary_to")).toStdString());
        if (form.flag(QStringLiteral("flip_secondary"))) {
            record.set("flip_secondary", true);
        }
    }
    if (const std::string origin = firstPick(form, "origin"); !origin.empty()) {
        record.set("origin", origin);
    }
    return record;
}

CommandRecord buildMoveRecord(const FeatureForm& form)
{
    CommandRecord record("move_scan");
    record.set("scan", formScanName(form));
    for (const auto& keys : {kTurns, kMoves}) {
        for (const char* key : keys) {
            const double value = form.length(QString::fromLatin1(key));
            if (value != 0.0) {
                record.set(key, value);
            }
        }
    }
    return record;
}

Result<scan::RigidTransform> moveOfForm(const FeatureForm& form)
{
    std::array<double, 3> degrees{};
    std::array<double, 3> shift{};
    for (std::size_t i = 0; i < 3; ++i) {
        degrees[i] = form.length(QString::fromLatin1(kTurns[i]));
        shift[i] = form.length(QString::fromLatin1(kMoves[i]));
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const QString letter = QString::fromLatin1(kMoves[i]).toUpper();
        for (const auto& [label, value] :
             {std::pair{"Turn about %1", degrees[i]}, std::pair{"Move %1", shift[i]}}) {
            if (!std::isfinite(value)) {
                return Error{
                    formText("%1: not a finite number.").arg(formText(label).arg(letter)).toStdString()};
            }
        }
    }
    gp_Quaternion turn;
    turn.SetEulerAngles(gp_Extrinsic_XYZ, degrees[0] * kPi / 180.0, degrees[1] * kPi / 180.0,
                        degrees[2] * kPi / 180.0);
    const gp_Mat m = turn.GetMatrix();
    scan::RigidTransform move;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            move.rotation[static_cast<std::size_t>(3 * r + c)] = m.Value(r + 1, c + 1);
        }
    }
    move.translation = {shift[0], shift[1], shift[2]};
    return move;
}

void openAlignForm(FormCard& card, const ScanFormWindow& window)
{
    const Document* document = &card.document();
    DocumentPresenter* presenter = card.presenter();
    rendering::Viewport* viewport = window.viewport;
    const FormCard* shown = &card;
    auto memo = std::make_shared<AlignMemo>();
    // The record, the preview and the fallback to the stored pose share one alignment a refresh.
    const auto alignment = [document, shown,
                            memo](const FeatureForm& form) -> const Result<scan::RigidTransform>& {
        const CommandRecord record = buildAlignRecord(form);
        std::string text = record.toText();
        if (!memo->held || memo->refresh != shown->refreshCount() || memo->text != text) {
            memo->alignment = alignScan(*document, record);
            memo->refresh = shown->refreshCount();
            memo->text = std::move(text);
            memo->held = true;
        }
        return memo->alignment;
    };

    FormSession session;
    session.command = [document, alignment](const FeatureForm& form) -> Result<CommandRecord> {
        if (formScan(*document, form) == nullptr) {
            return Error{formText("Pick the scan.").toStdString()};
        }
        if (const Result<scan::RigidTransform>& aligned = alignment(form); !aligned.ok()) {
            return Error{aligned.error()};
        }
        return buildAlignRecord(form);
    };
    session.preview = [document, presenter, viewport, alignment](const FeatureForm& form) -> TopoDS_Shape {
        const ScanObject* scan = formScan(*document, form);
        if (scan == nullptr) {
            return {};
        }
        const Result<scan::RigidTransform>& aligned = alignment(form);
        showScanAt(presenter, viewport, *scan,
                   aligned.ok() ? scan->transform.then(aligned.value()) : scan->transform);
        return {};
    };
    // A form that no longer aligns shows every scan where it is stored, not its last good pose.
    session.onChange = [document, presenter, viewport, alignment](FeatureForm& form) {
        const ScanObject* scan = formScan(*document, form);
        if (scan == nullptr || !form.picksComplete() || !alignment(form).ok()) {
            restoreScanPlacements(*document, presenter, viewport);
        }
    };
    session.onClose = [document, presenter, viewport] {
        restoreScanPlacements(*document, presenter, viewport);
    };

    const std::string name = window.currentScanName ? window.currentScanName() : std::string();
    card.show(alignSpec(), std::move(session), [name](FeatureForm& form) {
        if (!name.empty()) {
            form.setPicks(QStringLiteral("scan"), {name});
        }
        form.setActivePick(QStringLiteral("primary"));
    });
}

void openMoveScanForm(FormCard& card, const ScanFormWindow& window)
{
    const Document* document = &card.document();
    DocumentPresenter* presenter = card.presenter();
    rendering::Viewport* viewport = window.viewport;

    FormSession session;
    session.command = [document](const FeatureForm& form) -> Result<CommandRecord> {
        if (formScan(*document, form) == nullptr) {
            return Error{formText("Pick the scan.").toStdString()};
        }
        if (const Result<scan::RigidTransform> move = moveOfForm(form); !move.ok()) {
            return Error{move.error()};
        }
        return buildMoveRecord(form);
    };
    session.preview = [document, presenter, viewport](const FeatureForm& form) -> TopoDS_Shape {
        const ScanObject* scan = formScan(*document, form);
        const Result<scan::RigidTransform> move = moveOfForm(form);
        if (scan != nullptr) {
            showScanAt(presenter, viewport, *scan,
                       move.ok() ? scan->transform.then(move.value()) : scan->transform);
        }
        return {};
    };
    // Values that don't make a move show every scan where it is stored.
    session.onChange = [document, presenter, viewport](FeatureForm& form) {
        if (formScan(*document, form) == nullptr || !form.numberError().isEmpty() || !moveOfForm(form).ok()) {
            restoreScanPlacements(*document, presenter, viewport);
        }
    };
    session.onClose = [document, presenter, viewport] {
        restoreScanPlacements(*document, presenter, viewport);
    };
    card.show(moveSpec(), std::move(session),
              presetScanField(window.currentScanName ? window.currentScanName() : std::string()));
}

}  // namespace cad::ui
