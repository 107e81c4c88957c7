// The bodies that Combine features use up, found in one walk of the document: what a tree of
// thousands of bodies asks once instead of once per body.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace cad {

class Document;

/// The tool names of the Combines that use up their tools (those Document::isConsumedTool reads,
/// other than `disregard`): a body is used up exactly when its name is among them.
std::unordered_set<std::string> consumedTools(const Document& document, std::string_view disregard);

}  // namespace cad
