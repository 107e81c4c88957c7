// The feature specification table: for every parametric feature kind edited through the generic
// feature tools, its create tool's name, type, description, parameters (kind, label, starting
// value, choices, help text), whether it can make a body, and its icon.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/commands/command_registry.h"
#include "core/commands/param_spec.h"

namespace cad {

struct FeatureEdit;
struct ParamFeatureKind;

/// How edit_feature changes a feature of a kind: its new parameters from the edit's values and
/// its current parameters, or the message that refuses the edit.
using FeatureEditRule = Result<Json> (*)(const FeatureEdit& edit, const Json& current);

/// How a kind's own edit tool (edit_hole, edit_thread) changes a feature: its new parameters from
/// the tool's record and its current parameters, or the message that refuses the edit.
using FeatureToolEditRule = Result<Json> (*)(const CommandRecord& record, const Json& current);

/// A tool a kind declares with arguments and messages of its own: what the catalogue lists of it
/// and the factory that checks a record and makes its command.
struct OwnFeatureTool {
    std::string description;
    std::vector<ParamSpec> params;
    /// Empty for a kind without such a tool.
    CommandFactory factory;
};

/// One parameter of a row: the argument of both tools and its key in the feature's parameters.
struct FeatureParam {
    std::string name;
    /// Length: millimetres, or a length text with units or parameters. Angle: degrees, or a number
    /// text. Number: a number, or a number text. Integer: a number with no fractional part, stored as
    /// a 32-bit integer. Boolean: true or false. Text: a text, refined by the fields below.
    ParamKind kind = ParamKind::Text;
    /// For a text naming a document object: "sketch" (a sketch picked whole) or "body".
    std::string objectType;
    /// A text holding a reference, stored in its canonical form.
    bool reference = false;
    /// A text holding a point "x,y,z": three finite numbers of millimetres.
    bool point = false;
    /// A reference or point text holding several, separated by ";"; a reference list is stored as
    /// an array.
    bool list = false;
    /// The create tool fails without it; the edit tool requires none.
    bool required = false;
    /// Help text of the tool parameter and of the form field.
    std::string description;
    /// The values a text may take, in order; empty means any.
    std::vector<std::string> choices;
    /// The form field's short label.
    std::string label;
    /// The form's starting value of a Length, Angle, Number or Integer field (mm, degrees).
    double defaultValue = 0.0;
    /// The form's starting state of a Boolean field.
    bool defaultOn = false;
};

/// One row: one kind of parametric feature and its tools.
struct FeatureSpec {
    /// The create tool's name; the edit tool is "edit_" followed by it.
    std::string command;
    /// The parametric feature type the tools create and edit.
    std::string type;
    /// The create tool's description.
    std::string description;
    /// The type's own parameters, in tool order.
    std::vector<FeatureParam> params;
    /// The feature can make a body of its own (it then takes "operation", and its create tool "body").
    bool makesBody = false;
    /// The icon shown for features of the type; empty for none.
    std::string icon;
    /// Set for a kind whose create tool the command catalogue declares, with arguments and
    /// messages of its own, and which edit_feature changes by this rule; such a row gets no
    /// generic tools, and its `params` are the parameters its features keep. Null for the kinds
    /// of the generic tools.
    FeatureEditRule editRule = nullptr;
    /// Set for a kind whose create and edit tools the command catalogue declares: the rule by
    /// which its own edit tool changes a feature. Such a row gets no generic tools, and its
    /// `params` are the parameters its features keep. Null for the other kinds.
    FeatureToolEditRule toolEditRule = nullptr;
    /// For a kind with tools of its own: its create tool, named `command`.
    OwnFeatureTool createTool;
    /// For a kind whose own tool edits it (edit_hole, edit_thread): that tool, named "edit_" +
    /// `command`. Empty for the kinds edit_feature changes.
    OwnFeatureTool editTool;
};

/// Whether the row's kind has tools the command catalogue declares (it has one of the two rules).
inline bool hasOwnTools(const FeatureSpec& spec)
{
    return spec.editRule != nullptr || spec.toolEditRule != nullptr;
}

/// The whole table in its fixed order, the kinds with tools of their own last; built on the
/// first call, the same object afterwards.
const std::vector<FeatureSpec>& featureSpecs();

/// The rows of the kinds whose tools the command catalogue declares (shell, chamfer, fillet,
/// extrude, hole, thread), as featureSpecs ends with them.
std::vector<FeatureSpec> makeOwnToolFeatureSpecs();

/// The fifteen hole options, in the order hole and edit_hole list them after their own.
std::vector<ParamSpec> holeParams();

/// The first row whose type, command or "edit_" + command equals `name` exactly, in the table and
/// then among the declared rows; null for none.
const FeatureSpec* findFeatureSpec(std::string_view name);

/// Declares a kind beside the table's: its row (its two tools, what they take and how the form
/// shows it) and its builder, the kind row of the same type (its `type` may be left empty; an
/// empty `label` takes the type). Registries filled afterwards give it its tools after the
/// table's. Call it before other threads look kinds up. False, declaring nothing, when the row's
/// type or command is taken, the builder has no build, or the two name different types.
bool declareFeatureKind(FeatureSpec row, ParamFeatureKind builder);

/// The rows declared by declareFeatureKind, in order; a row keeps its address.
const std::deque<FeatureSpec>& declaredFeatureSpecs();

/// A fresh list: the row's own parameters, then "operation" and "target" for a row that makes a
/// body, else "target" unless the row has its own.
std::vector<FeatureParam> featureParamSpecs(const FeatureSpec& spec);

}  // namespace cad
