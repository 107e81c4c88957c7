// cad::Result: the value of a fallible core operation, or the user-facing message that says why it failed.
#pragma once

#include <cassert>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace cad {

/// An error message on its way into a Result of any type: `return cad::Error{"The text is empty."};`.
struct Error {
    std::string message;
};

/// Aborts with a message: a broken internal invariant. Stays on in release builds.
[[noreturn]] void invariantFailed(const char* what, const char* file, int line);

#define CAD_ASSERT(cond) ((cond) ? static_cast<void>(0) : ::cad::invariantFailed(#cond, __FILE__, __LINE__))

/// Either a value of type T or a non-empty user-facing error text. Read `ok()` before `value()`.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}              // NOLINT: implicit success
    Result(Error error) : error_(std::move(error.message)) {}  // NOLINT: implicit failure

    static Result fromError(std::string message) { return Result(Error{std::move(message)}); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    const T& value() const&
    {
        CAD_ASSERT(ok());
        return *value_;
    }
    T& value() &
    {
        CAD_ASSERT(ok());
        return *value_;
    }
    T&& value() &&
    {
        CAD_ASSERT(ok());
        return std::move(*value_);
    }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    /// The error text; empty on success.
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

/// Success without a value, or an error text.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error.message)), failed_(true) {}  // NOLINT: implicit failure

    static Result success() { return {}; }
    static Result fromError(std::string message) { return Result(Error{std::move(message)}); }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    std::string error_;
    bool failed_ = false;
};

}  // namespace cad
