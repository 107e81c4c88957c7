// The forms that repeat and mirror: patterns of features, bodies and placed components in a row or
// grid, about an axis or along a path (and edits of pattern sets), patterns of the edited sketch's
// geometry, and mirrors of features, bodies and components about a plane.
#pragma once

#include <string>
#include <vector>

#include <QString>

#include <TopoDS_Shape.hxx>

#include "app/forms/feature_form.h"
#include "core/base/result.h"
#include "core/commands/command_record.h"

namespace cad {
class Document;
class PatternSetObject;
}  // namespace cad

namespace cad::ui {

class FormCard;
struct FeatureFormWindow;

/// The Pattern form of `kind` ("rectangular", "circular"; any other text: along a path) for a new
/// pattern when `setName` is empty, else an edit of that pattern set (nothing opens when no set
/// has the name).
void openPatternForm(FormCard& card, const QString& kind, const std::string& setName);

/// The "what" choice of the pattern and mirror forms: "features", "bodies" or "components".
FeatureForm::Field targetChoiceField(const char* label);
/// The "features" pick field of the pattern and mirror forms: a clicked face gives the name of
/// the feature that made it. The document must outlive the field.
FeatureForm::Field featurePickField(const Document& document);

/// The placed component a clicked reference lies in ("Component1:1/Body1/Face3" gives
/// "Component1:1"); empty for a reference of anything else.
std::string instanceNameOfReference(const std::string& reference);

/// The copies a pattern record would make of its sources (the record's "bodies" or "instances",
/// or the stored sources of the set it edits), each the source's shape moved, in one compound;
/// the sources themselves are left out. Null when there is nothing to show. The transforms'
/// refusal comes back as the error.
Result<TopoDS_Shape> patternCopiesPreview(const Document& document, const CommandRecord& record);

/// The Mirror form: features within their body, or bodies and placed components each into a new
/// mirrored body (a component's then made into an opposite-hand component), all in one undo step.
void openMirrorForm(FormCard& card, const FeatureFormWindow& window);

/// The records one OK of the mirror form runs, in order (`make_component` follows each mirrored
/// component when it is run), or what is missing or wrong.
Result<std::vector<CommandRecord>> mirrorFormRecords(const FeatureForm& form);

/// The Sketch Pattern form for the sketch being edited: `kind` 0 rectangular, 1 circular, any other
/// along a path; an edit of the stored pattern `patternId` when it is not empty. Nothing opens
/// while no sketch is edited, or when the sketch holds no such pattern.
void openSketchPatternForm(FormCard& card, int kind, const std::string& patternId);

/// The kind number of a stored sketch pattern's command: circular 1, path 2, anything else 0.
int sketchPatternKind(const std::string& command);

/// The entity a sketch pick names: the text after the first '/', cut at the first '.' when
/// `dropPart` ("Sketch1/Line3.start" gives "Line3", or "Line3.start" keeping the part).
std::string sketchEntityNameOfReference(const std::string& reference, bool dropPart);

/// The picks of a stored list of entity names: each "<sketch>/<entry>", "Origin" kept as it is.
std::vector<std::string> sketchPicksOfArgument(const std::string& sketchName, const std::string& stored);

}  // namespace cad::ui
