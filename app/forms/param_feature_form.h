// The generic form of the parametric feature kinds (revolve, sweep, loft, sheet metal, split,
// combine, mirror body, delete faces, frozen shapes, feature patterns): its fields read from the
// kind's row of the feature table, the record it sends, its preview and its pre-fill, and the
// callbacks a few kinds add (relief sizes, drag handles, the accept of a new combine and split).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include <gp_Pnt.hxx>

#include "app/forms/form_card.h"
#include "app/forms/reference_picker.h"
#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/document/document_object.h"
#include "core/modelling_commands/feature_specs.h"

namespace cad {
class CommandStack;
class Document;
}  // namespace cad

namespace cad::ui {

class FeatureForm;

/// The kind of field a parameter of the feature table gets; the numbers are fixed.
enum class ParamType : int {
    Length = 0,
    Angle = 1,
    Number = 2,
    WholeNumber = 3,
    Flag = 4,
    Choice = 5,
    Reference = 6,
    ReferenceList = 7,
    Sketch = 8,
    Body = 9,
    Text = 10,
};

/// What a parameter of the table is, for the form.
ParamType paramType(const FeatureParam& param);

/// A field within this of its automatic value still holds it.
inline constexpr double kAutoValueTolerance = 1e-9;

/// What every callback of one open feature form shares.
struct FormContext {
    const FeatureSpec* spec = nullptr;
    std::vector<FeatureParam> params;
    /// The edited feature; empty for a new one.
    std::string editName;
    /// Automatic values by argument name (the material's K-factor, the rules' relief sizes): an
    /// argument whose field still holds its automatic value is left out of the record.
    std::shared_ptr<std::map<std::string, double>> autoValues;
    const Document* document = nullptr;
};

/// What the feature form asks of the window beyond the form card.
struct FeatureFormWindow {
    /// The window's command stack: the split's undo group and the combine's run.
    CommandStack* stack = nullptr;
    /// Runs commands with the window painting; unset: at once.
    std::function<void(const std::function<void()>&)> runResponsive;
    std::function<void(const QString&)> showToast;
    std::function<void(int tab)> setDesignTab;
    /// The object browser's selection in its order; unset: none.
    std::function<std::vector<ObjectId>()> browserSelection;
    /// Sheet thickness and bend radius of the preferences, mm.
    std::function<double()> sheetThickness;
    std::function<double()> sheetBendRadius;
};

/// Opens the form of the feature kind `kind` (its type, command or edit command): a new feature
/// for an empty `editName`, else an edit of that parametric feature. Opens nothing for a kind the
/// table does not hold, a kind with tools of its own, or a name of no such feature.
void openParamFeatureForm(FormCard& card, const FeatureFormWindow& window, const std::string& kind,
                          const std::string& editName);

/// The picker's switches for a reference parameter.
ReferencePicker::Filter pickFilterForParam(const FeatureParam& param);

/// The record of the form's values: the kind's command (its edit command with "feature" first
/// when editing), then the shown parameters in order. `forPreview` builds the create record
/// without "operation" and "target" for a kind that makes a body, so the preview shows the
/// feature's own shape.
Result<CommandRecord> buildFeatureRecord(const FormContext& context, const FeatureForm& form,
                                         bool forPreview);

/// The feature a clicked reference belongs to ("Body1/Extrude2.end" gives "Extrude2"); empty
/// when the text names no feature of the document.
std::string featureNameOfReference(const Document& document, const std::string& reference);

/// A point as a split piece names it: "x,y,z", each coordinate with 12 significant digits in the
/// shortest form, without the locale.
std::string pointText(const gp_Pnt& point);

/// The title of a new feature of the type: "Split Body" for SplitBody, "Flange" and "Convert to
/// Sheet Metal" for the two sheet kinds.
QString newFeatureTitle(const std::string& type);

// The callbacks some kinds add to their session.

/// Keeps an edge flange's or hem's relief width and depth at the rules' values until typed over.
void applyReliefDefaults(const FormContext& context, FeatureForm& form);
/// The length arrow of a new edge flange, once its edge is picked.
std::optional<FormSession::Handle> edgeFlangeHandle(const FormContext& context, const FeatureForm& form);
/// The turning handle of a revolve's angle, about its axis through the profile's centre.
std::optional<FormSession::Handle> revolveAngleHandle(const FormContext& context, const FeatureForm& form);
/// OK of a new combine: runs its record; a failure keeps the form open (the window shows its
/// message). True when the form may close.
bool acceptNewCombine(const FormContext& context, const FeatureFormWindow& window, const FeatureForm& form);
/// OK of a new split: the split and a body of its own for every further piece, one undo step; any
/// failure takes the whole step back and keeps the form open. True when the form may close.
bool acceptNewSplit(const FormContext& context, const FeatureFormWindow& window, const FeatureForm& form);
/// Runs `work` on the window's command stack as one undo step with the window painting; when it
/// answers false the step it made is undone, so the document and the undo list are as before.
/// Whether it answered true.
bool runAsOneStep(const FeatureFormWindow& window, const std::function<bool(CommandStack&)>& work);

}  // namespace cad::ui
