// A feature's name memories as project JSON, so that a document read back names its faces as it
// did when it was saved.
#pragma once

#include <string_view>

#include "core/base/json.h"
#include "core/document/feature_object.h"

namespace cad {

/// Most naming steps, remembered identities per step and names per identity a reader accepts.
inline constexpr std::size_t kMaxNamingSteps = 64;
inline constexpr std::size_t kMaxRememberedFaces = 1'000'000;
inline constexpr std::size_t kMaxRememberedNames = 4096;

/// One member per naming step, in step order: {"runs": <count>, "faces": [{"base": <text>,
/// "identity": <16 hex digits>, "names": [<text>...], "last_run": <run>}...]}, faces sorted by
/// base name and identity.
Json nameMemoriesToJson(const NameMemories& memories);

/// The memories read back. Throws a JsonReadError "<context>: ..." at the first fault: not an
/// object, a step that is not one, a count that is not a whole number of 0 or more, an identity
/// that is not 16 hex digits, more steps, faces or names than the limits above.
NameMemories nameMemoriesFromJson(const Json& value, std::string_view context);

}  // namespace cad
