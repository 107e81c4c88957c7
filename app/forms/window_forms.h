// The forms of the window's edits that the form card shows: projecting geometry into the edited
// sketch, reference planes and section analyses. Each builds the record an MCP client would send.
#pragma once

#include <optional>
#include <string>

#include <QString>

#include "app/forms/feature_form.h"
#include "app/forms/reference_picker.h"
#include "core/base/json.h"
#include "core/document/document.h"

namespace cad::ui {

class FormCard;

/// The Project form for the sketch being edited; nothing while no sketch is edited.
void openProjectForm(FormCard& card);

/// The Reference Plane form: a new plane for an empty name, else an edit of that plane (nothing
/// opens when no plane has that name).
void openPlaneForm(FormCard& card, const std::string& name);
/// The plane definition the form describes: "kind", "references", the kind's number, "flip".
Json planeFormDefinition(const FeatureForm& form);

/// The Section Analysis form: a new section for an empty name, else an edit of that section
/// (nothing opens when no section has that name). While it is open the view shows its cut.
void openSectionForm(FormCard& card, const std::string& name);
/// The section definition the form describes: "references", "distance", "tilt", "turn", "flip".
Json sectionFormDefinition(const FeatureForm& form);

/// A text of the window's forms, translated in the main window's context.
QString formText(const char* text);

/// The first pick of the field; empty when it has none.
std::string formPicks(const FeatureForm& form, const QString& key);

/// A Pick field; `multi` keeps several picks, a click toggling one. Label and tooltip translated.
FeatureForm::Field pickField(const char* key, const char* label, const ReferencePicker::Filter& filter,
                             bool multi, const char* tooltip = nullptr);
/// A Pick field of several picks shown while the form's "what" choice holds its key.
FeatureForm::Field targetPickField(const char* key, const char* label, const ReferencePicker::Filter& filter,
                                   const char* tooltip);
/// A Length, Angle, Number or Integer field starting at `value` (an Integer at its whole part).
FeatureForm::Field valueField(const char* key, const char* label, FeatureForm::FieldKind kind, double value,
                              const char* tooltip = nullptr);
/// What a direction or an axis is picked from: the origin axes, edges and sketch curves.
ReferencePicker::Filter lineFilter();

/// The object an edit form edits: null for an empty name (a new object), nothing when no object
/// of that type has the name (the form then does not open).
template <class T>
std::optional<const T*> editedObject(const Document& document, const std::string& name)
{
    if (name.empty()) {
        return static_cast<const T*>(nullptr);
    }
    const T* found = document.findAs<T>(name);
    return found != nullptr ? std::optional<const T*>(found) : std::nullopt;
}

/// "Edit <label>", or with the object's name when it has no label.
QString editTitle(const DocumentObject& object);

/// Shows each stored parameter expression ("expressions": key -> {"text": ...}) in the field
/// of its key, so OK sends the expression rather than its number.
void loadStoredExpressions(FeatureForm& form, const Json& stored);

/// A whole number a stored definition holds, clamped into [low, high]; none for a value of another
/// JSON type or a number that is not finite.
std::optional<int> storedWholeNumber(const Json& value, int low, int high);

/// A parameter expression turned over: "-(e)" gives "e" back, anything else "e" gives "-(e)".
QString negatedExpression(const QString& expression);

}  // namespace cad::ui
