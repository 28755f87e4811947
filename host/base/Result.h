// What a step at the host's boundary answers: its value, or the reason it has none, in words a
// user reads. Every writer and reader of the host answers one; the only exception that crosses
// the boundary is std::bad_alloc, which a caller may turn into its own message.
#ifndef TOLVO_HOST_BASE_RESULT_H
#define TOLVO_HOST_BASE_RESULT_H

#include <optional>
#include <string>
#include <utility>

namespace host {

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {} // NOLINT: a value is a success
    static Result Failure(std::string reason) { return Result(std::nullopt, std::move(reason)); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // Why there is no value; empty when there is one.
    const std::string& error() const { return error_; }

private:
    Result(std::nullopt_t, std::string reason) : error_(std::move(reason)) {}
    std::optional<T> value_;
    std::string error_;
};

// A step that answers nothing but whether it succeeded.
template <>
class [[nodiscard]] Result<void> {
public:
    static Result Success() { return Result(true, {}); }
    static Result Failure(std::string reason) { return Result(false, std::move(reason)); }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    Result(bool ok, std::string reason) : ok_(ok), error_(std::move(reason)) {}
    bool ok_;
    std::string error_;
};

} // namespace host

#endif
