#pragma once

#include <optional>
#include <string>

namespace Testing {

/// Sets an environment variable, or removes it if `value` is null, until the destructor puts it back.
/// A change of TZ takes effect at once.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value);
    ~ScopedEnvironment();

    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void assign(const char* value) const;

    std::string _name;
    std::optional<std::string> _previous;
};

}  // namespace Testing
