// Building the shell feature through the shell builder.
#include "core/features/shell_feature.h"

#include "core/features/shell.h"

namespace cad {

ShellFeature::ShellFeature(std::string name, ShellParams params)
    : FeatureObject(std::move(name)), params_(std::move(params))
{
}

Result<geometry::NamedShape> ShellFeature::build(const Document&, const geometry::NamedShape& before) const
{
    return geometry::shell(before, params_.faces, params_.thickness, params_.outward, name(),
                           nameMemorySource());
}

}  // namespace cad
