#pragma once

#include <string>
#include <string_view>

namespace Testing {

/// `body` with enough zeros behind it to stand for the members that it lacks. A fuzzer starts with short
/// inputs, and without this a short run ends before it has decoded the longest types even once.
inline std::string completed(std::string_view body) {
    return std::string(body).append(64, '\0');
}

}  // namespace Testing
