#pragma once

#include <stdexcept>

namespace Quarrix {

/// Bytes could not be decoded as the message that they were said to be.
class QXProtocolError : public std::runtime_error {
public:
    explicit QXProtocolError(const char* what) : std::runtime_error(what) {}
};

}  // namespace Quarrix
