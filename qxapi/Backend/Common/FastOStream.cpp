#include "qxapi/Backend/Common/FastOStream.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <iterator>
#include <limits>
#include <ostream>

namespace Quarrix {
namespace {

template <typename Stream>
Stream& writeErrorText(Stream& os) {
    if (errno != 0) {
        char scratch[2048];
        os << ::strerror_r(errno, scratch, sizeof scratch);
    }
    return os;
}

}  // namespace

FastOStream& FastOStream::write_pad(const char* s, size_t width, char fill) {
    const size_t length = s == nullptr ? 0 : ::strnlen(s, width);
    write(s, length);
    _buf = std::fill_n(_buf, std::min(width - length, free()), fill);
    return *this;
}

FastOStream& FastOStream::operator<<(double value) {
    constexpr size_t MAX_WHOLE_DIGITS = std::numeric_limits<double>::max_exponent10 + 1;
    char text[sizeof "-." + MAX_WHOLE_DIGITS + MAX_PRECISION];
    const char* last = std::to_chars(text, std::end(text), value, std::chars_format::fixed, _precision).ptr;
    return write(text, static_cast<size_t>(last - text));
}

char* FastOStream::fillUp(char* cursor, char* end, const char* s) noexcept {
    return std::copy_n(s, end - cursor, cursor);
}

FastOStream& ferror(FastOStream& os) {
    return writeErrorText(os);
}

std::ostream& ferror(std::ostream& os) {
    return writeErrorText(os);
}

}  // namespace Quarrix
