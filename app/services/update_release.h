// The release record that the update service answers for its latest release, and its reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/json.h"

namespace cad::ui {

/// The latest release as the update service describes it (UTF-8 texts).
struct UpdateRelease {
    std::string version;
    /// What the user is shown; the version when the service gives none.
    std::string label;
    /// Carried with the record; nothing reads it further.
    std::string date;
    /// Release notes, shown as plain text.
    std::string notes;
    /// Where the installer is downloaded from.
    std::string url;
    /// The installer's length in bytes; 0 when unknown.
    std::int64_t size = 0;
    /// The installer's SHA-256 digest in lower-case hexadecimal; empty when not given.
    std::string sha256;
    /// Base64 of the Ed25519 signature of the installer's SHA-256 digest (the 32 raw bytes).
    std::string signature;
};

/// Reads the service's answer. Nothing when it is not an object or lacks a non-empty "version",
/// "date" or "url" string, or when the version holds a number too large for a signed 64-bit
/// integer. "label", "notes", "sha256" and "signature" of another type read as empty; "sha256" is
/// lowered; "size" counts only as a JSON integer from 1 to the largest signed 64-bit value, else
/// it is 0 (unknown). Texts are taken as they stand. Never throws.
std::optional<UpdateRelease> parseRelease(const Json& body);

}  // namespace cad::ui
