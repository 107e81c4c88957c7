// Readers of sheet-metal feature parameters that never throw: a value of the wrong JSON type, a
// size that isn't finite or is negative, each gives a message instead.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "core/base/json.h"
#include "core/base/result.h"

namespace cad::sheet {

/// The number under `key`, or `otherwise` when absent; `what` starts the messages.
inline Result<double> numberParam(const Json& params, std::string_view key, double otherwise,
                                  const std::string& what)
{
    if (!params.is_object()) return otherwise;
    const auto found = params.find(key);
    if (found == params.end() || found->is_null()) return otherwise;
    if (!found->is_number()) return Error{what + " must be a number."};
    const double value = found->get<double>();
    if (!std::isfinite(value)) return Error{what + " must be a finite number."};
    return value;
}

/// A length of 0 mm or more under `key` (mm), or `otherwise` when absent.
inline Result<double> sizeParam(const Json& params, std::string_view key, double otherwise,
                                const std::string& what)
{
    Result<double> value = numberParam(params, key, otherwise, what);
    if (value && *value < 0.0) return Error{what + " can't be negative."};
    return value;
}

/// The text under `key`; empty when absent.
inline Result<std::string> textParam(const Json& params, std::string_view key)
{
    if (!params.is_object()) return std::string();
    const auto found = params.find(key);
    if (found == params.end() || found->is_null()) return std::string();
    if (!found->is_string()) return Error{"'" + std::string(key) + "' must be text."};
    return found->get<std::string>();
}

/// The text under `key`; empty when absent or not text.
inline std::string jsonTextOf(const Json& params, std::string_view key)
{
    const Result<std::string> value = textParam(params, key);
    return value ? *value : std::string();
}

/// The true/false value under `key`, or `otherwise` when absent.
inline Result<bool> flagParam(const Json& params, std::string_view key, bool otherwise)
{
    if (!params.is_object()) return otherwise;
    const auto found = params.find(key);
    if (found == params.end() || found->is_null()) return otherwise;
    if (!found->is_boolean()) return Error{"'" + std::string(key) + "' must be true or false."};
    return found->get<bool>();
}

}  // namespace cad::sheet
