// The kinds of document object that keep stored expressions, and what the document's parameter
// walks (renaming a parameter, finding its users, re-evaluating every expression) do with each:
// one row per kind, so a new kind of object joins the walks by adding its row.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/json.h"
#include "core/document/document_object.h"
#include "core/document/expression.h"

namespace cad {

class Document;

/// Puts back what a row saved of one object.
using RestoreValues = std::function<void(DocumentObject& object)>;

/// One kind of object with stored expressions.
struct ExpressionHolder {
    /// Whether the object is of this kind.
    bool (*holds)(const DocumentObject& object);
    /// Rewrites every stored expression text, replacing each whole word `from` by `to`.
    void (*rename)(DocumentObject& object, std::string_view from, std::string_view to);
    /// Whether any stored expression mentions the parameter `name`.
    bool (*uses)(const DocumentObject& object, std::string_view name);
    /// Evaluates each stored expression with the current parameter lookup and writes the values
    /// back (a sketch is solved again; a pattern set of instances places its copies again); a
    /// failure appends a warning and keeps that value.
    void (*refresh)(Document& document, DocumentObject& object, std::vector<std::string>& warnings);
    /// A copy of everything `rename` and `refresh` can rewrite, as the action that puts it back
    /// exactly; empty when the object keeps no expression.
    RestoreValues (*save)(const DocumentObject& object);
};

/// The row of the object's kind, or null for objects without stored expressions.
const ExpressionHolder* expressionHolderOf(const DocumentObject& object);

/// What a parameter change can rewrite: the parameter list and every object's stored values,
/// kept so that a refused change or an undo puts back exactly what was there.
struct SavedExpressionValues {
    std::vector<Parameter> parameters;
    /// Per object id, the action that restores its values.
    std::vector<std::pair<ObjectId, RestoreValues>> objects;
};

// The "expressions" member of a parameter JSON (parametric features, plane definitions).

/// Evaluates each entry of `params["expressions"]` (label "<objectName>.<key>"; "integer"
/// entries rounded half away from zero) and sets the member `key` when it differs by more than
/// 1e-12, setting `changed`. Failures, and whole numbers beyond the 64-bit range, append a
/// warning and keep the member as it was.
void refreshParamExpressions(Json& params, const std::string& objectName, bool& changed,
                             std::vector<std::string>& warnings);
/// Rewrites the "text" of every entry of `params["expressions"]`, whole words `from` to `to`.
void renameInParams(Json& params, std::string_view from, std::string_view to);
/// Whether any entry of `params["expressions"]` that reads as an expression mentions `name`.
bool paramsUseParameter(const Json& params, std::string_view name);

/// Whether the expression's text mentions the parameter `name` (exact, whole word).
bool expressionUses(const Expression& expression, std::string_view name);

}  // namespace cad
