// The forms of the window's edits that the form card shows: projecting geometry into the edited
// sketch, reference planes and section analyses. Each builds the record an MCP client would send.
#pragma once

#include <string>

#include <QString>

#include "core/base/json.h"

namespace cad::ui {

class FeatureForm;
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

/// A parameter expression turned over: "-(e)" gives "e" back, anything else "e" gives "-(e)".
QString negatedExpression(const QString& expression);

}  // namespace cad::ui
