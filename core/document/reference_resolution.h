// Private to the reference resolution sources: resolution that carries the chain of components
// being entered, so a component that contains itself gives a message instead of looping.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/document/references.h"

namespace cad {

class InstanceObject;

/// Names of the components whose insides are being resolved, outermost first.
using ComponentChain = std::vector<std::string>;

/// Whether ResolvedReference(shape) works out what a face or edge carries on this thread; off
/// while resolveReferenceShape runs.
bool& describesShapes();

/// resolveReference inside the components of `chain`.
Result<ResolvedReference> resolveReferenceWithin(const Document& document, std::string_view text,
                                                 const ComponentChain& chain);

/// The instance step: the whole instance when `element` is empty, else the element resolved in
/// the instance's component and moved by its placement. `quoted` is the whole text for messages.
Result<ResolvedReference> resolveInstanceReference(const Document& document, const InstanceObject& instance,
                                                   const std::string& element, const std::string& quoted,
                                                   const ComponentChain& chain);

}  // namespace cad
