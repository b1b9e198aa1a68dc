#include "qxapi/Backend/Sorvik/bufstl/vector.h"

#include <stdexcept>

namespace bufstl {

void throwLengthError(const char* what) {
    throw std::length_error(what);
}

}  // namespace bufstl
