// Parameter changes across the document: renaming a parameter through every stored expression,
// finding a parameter's users, re-evaluating every stored expression, and saving and restoring
// all of it around a change that may be refused or undone.
#include <algorithm>

#include "core/document/document.h"
#include "core/document/expression_holders.h"

namespace cad {

void Document::tellEverythingChanged()
{
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        const DocumentObject& object = *objects_[i];
        tellObservers([&object](DocumentObserver& o) { o.objectChanged(object); });
    }
    tellObservers([](DocumentObserver& o) { o.settingsChanged(); });
}

void Document::renameParameter(std::string_view oldName, std::string_view newName)
{
    for (Parameter& parameter : parameters_) {
        parameter.expression.text = units::renameInText(parameter.expression.text, oldName, newName);
        if (parameter.name == oldName) {
            parameter.name = std::string(newName);
        }
    }
    for (const auto& object : objects_) {
        if (const ExpressionHolder* holder = expressionHolderOf(*object)) {
            holder->rename(*object, oldName, newName);
        }
    }
}

std::vector<std::string> Document::parameterUsers(std::string_view name) const
{
    std::vector<std::string> users;
    for (const Parameter& parameter : parameters_) {
        if (parameter.name != name && expressionUses(parameter.expression, name)) {
            users.push_back(parameter.name);
        }
    }
    for (const auto& object : objects_) {
        const ExpressionHolder* holder = expressionHolderOf(*object);
        if (holder != nullptr && holder->uses(*object, name)) {
            users.push_back(object->name());
        }
    }
    return users;
}

std::vector<std::string> Document::refreshExpressions()
{
    const units::ScopedLookup scope(parameterLookup(), units::Length::Millimeters);
    std::vector<std::string> warnings;
    for (const auto& object : objects_) {
        if (const ExpressionHolder* holder = expressionHolderOf(*object)) {
            holder->refresh(*this, *object, warnings);
        }
    }
    recomputeAll();
    tellEverythingChanged();
    return warnings;
}

SavedExpressionValues Document::saveExpressionValues() const
{
    SavedExpressionValues saved;
    saved.parameters = parameters_;
    for (const auto& object : objects_) {
        if (const ExpressionHolder* holder = expressionHolderOf(*object)) {
            if (RestoreValues restore = holder->save(*object)) {
                saved.objects.emplace_back(object->id(), std::move(restore));
            }
        }
    }
    return saved;
}

void Document::restoreExpressionValues(const SavedExpressionValues& saved)
{
    const units::ScopedLookup scope(parameterLookup(), units::Length::Millimeters);
    parameters_ = saved.parameters;
    for (const auto& [id, restore] : saved.objects) {
        if (DocumentObject* object = findById(id)) {
            restore(*object);
        }
    }
    recomputeAll();
    tellEverythingChanged();
}

}  // namespace cad
