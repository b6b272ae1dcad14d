// The one shape of a step that can fail: the value, or the line that says why not.
// The error is worded to follow the name of what failed ("Is a directory").
#pragma once

#include <string>
#include <utility>

template <class T>
struct Result {
    bool ok = false;
    T value{};
    std::string error;   // when not ok
};

template <class T>
Result<T> success(T value)
{
    return Result<T>{true, std::move(value), {}};
}

struct Failure {
    std::string error;
    template <class T>
    operator Result<T>() const   // NOLINT: a failure converts to any result
    {
        return Result<T>{false, T{}, error};
    }
};

inline Failure failure(std::string error) { return Failure{std::move(error)}; }

// For steps that give nothing back but success.
struct Done {};
