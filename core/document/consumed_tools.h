// The bodies that Combine features use up, found in one walk of the document: what a tree of
// thousands of bodies asks once instead of once per body.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace cad {

class Document;

/// The names of the bodies for which Document::isConsumedTool(body, disregard) holds.
std::unordered_set<std::string> consumedTools(const Document& document, std::string_view disregard);

}  // namespace cad
