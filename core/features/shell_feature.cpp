// Building the shell feature through the shell builder.
#include "core/features/shell_feature.h"

#include "core/document/entity_pins.h"
#include "core/features/shell.h"

namespace cad {

ShellFeature::ShellFeature(std::string name, ShellParams params)
    : FeatureObject(std::move(name)), params_(std::move(params))
{
}

Result<geometry::NamedShape> ShellFeature::build(const Document& document, const geometry::NamedShape& before) const
{
    if (Result<void> pinned = checkPinnedNames(document, *this, params_.faces); !pinned.ok()) {
        return Error{pinned.error()};
    }
    return geometry::shell(before, params_.faces, params_.thickness, params_.outward, name(),
                           nameMemorySource());
}

}  // namespace cad
