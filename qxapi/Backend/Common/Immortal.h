#pragma once

#include <utility>

namespace Quarrix {

/// Holds a process-wide T that is never destroyed, so that static destructors, and threads that outlive
/// main(), can still use it.
///
/// Static initialisers can use it too, if it is a function's static variable, or if the constructor of T is
/// constexpr for the arguments given.
template <typename T>
class Immortal {
public:
    template <typename... Args>
    constexpr explicit Immortal(Args&&... args) : _value(std::forward<Args>(args)...) {}
    ~Immortal() {}

    Immortal(const Immortal&) = delete;
    Immortal& operator=(const Immortal&) = delete;

    T& operator*() { return _value; }
    T* operator->() { return &_value; }

private:
    // The member of a union is destroyed only on request.
    union {
        T _value;
    };
};

}  // namespace Quarrix
