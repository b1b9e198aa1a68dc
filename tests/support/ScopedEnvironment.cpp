#include "tests/support/ScopedEnvironment.h"

#include <cstdlib>
#include <ctime>

namespace Testing {

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : _name(name) {
    if (const char* previous = std::getenv(name)) {
        _previous = previous;
    }
    assign(value);
}

ScopedEnvironment::~ScopedEnvironment() {
    assign(_previous ? _previous->c_str() : nullptr);
}

void ScopedEnvironment::assign(const char* value) const {
    value != nullptr ? ::setenv(_name.c_str(), value, 1) : ::unsetenv(_name.c_str());
    ::tzset();
}

}  // namespace Testing
