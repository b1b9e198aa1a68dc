#pragma once

#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/Backend/Common/Util.h"

namespace Quarrix {

/// Appends text to a fixed region of the caller's, without allocating and whatever the locale.
///
/// Nothing is ever written outside the region: a text that does not fit is cut at its end. The text has no
/// terminator until ends() gives it one. One thread at a time may use a stream.
class FastOStream {
public:
    FastOStream(char* begin, char* end) : _buf(begin), _begin(begin), _end(end) {}

    FastOStream(const FastOStream&) = delete;
    FastOStream& operator=(const FastOStream&) = delete;

    /// Starts afresh on [begin, end), with the default precision.
    void init(char* begin, char* end) {
        _buf = _begin = begin;
        _end = end;
        _precision = DEFAULT_PRECISION;
    }

    char* begin() const { return _begin; }
    char* current() const { return _buf; }
    char* end() const { return _end; }

    /// The number of characters written, the NUL of ends() included.
    size_t size() const { return static_cast<size_t>(_buf - _begin); }
    size_t free() const { return static_cast<size_t>(_end - _buf); }

    /// Terminates the text, unless it already ends in a NUL, and returns it.
    /// In a full stream the NUL takes the place of the last character.
    const char* ends() {
        if (QX_UNLIKELY(_begin == _end)) {
            return "";
        }
        if (QX_UNLIKELY(_buf == _end)) {
            _buf[-1] = '\0';
        } else if (_buf == _begin || _buf[-1] != '\0') {
            *_buf++ = '\0';
        }
        return _begin;
    }

    /// Appends `len` bytes as they are, NULs included.
    FastOStream& write(const char* s, size_t len) {
        char* const cursor = _buf;
        if (QX_UNLIKELY(len > free())) {
            _buf = fillUp(cursor, _end, s);
        } else if (len != 0) {
            std::memcpy(cursor, s, len);
            _buf = cursor + len;
        }
        return *this;
    }

    /// Appends exactly `width` characters: `s`, cut or followed by `fill`.
    FastOStream& write_pad(const char* s, size_t width, char fill);

    /// Steps over `len` bytes, or as many as are free, which the caller fills in.
    FastOStream& advance(size_t len) {
        _buf += len < free() ? len : free();
        return *this;
    }

    /// Sets the number of places with which floating-point values are written: 5 at first, 9 at the most.
    FastOStream& setprecision(size_t n) {
        _precision = static_cast<int>(n < MAX_PRECISION ? n : MAX_PRECISION);
        return *this;
    }

    FastOStream& operator<<(char c) { return write(&c, 1); }

    /// A null pointer appends nothing.
    FastOStream& operator<<(const char* s) { return s == nullptr ? *this : write(s, std::strlen(s)); }

    /// Stops at the first NUL, as for a C string.
    FastOStream& operator<<(const std::string& s) { return *this << s.c_str(); }

    /// Appends every byte, as write() does.
    FastOStream& operator<<(std::string_view s) { return write(s.data(), s.size()); }

    FastOStream& operator<<(short value) { return writeInteger<Util::stoa>(value); }
    FastOStream& operator<<(unsigned short value) { return writeInteger<Util::ustoa>(value); }
    FastOStream& operator<<(int value) { return writeInteger<Util::itoa>(value); }
    FastOStream& operator<<(unsigned int value) { return writeInteger<Util::uitoa>(value); }
    FastOStream& operator<<(long value) { return writeInteger<Util::ltoa>(value); }
    FastOStream& operator<<(unsigned long value) { return writeInteger<Util::ultoa>(value); }
    FastOStream& operator<<(long long value) { return writeInteger<Util::lltoa>(value); }
    FastOStream& operator<<(unsigned long long value) { return writeInteger<Util::ulltoa>(value); }

    /// Fixed-point notation, rounded as printf's "%f" rounds.
    FastOStream& operator<<(double value);
    FastOStream& operator<<(float value) { return *this << static_cast<double>(value); }

    FastOStream& operator<<(FastOStream& (*manipulator)(FastOStream&)) { return manipulator(*this); }

private:
    static constexpr int DEFAULT_PRECISION = 5;
    static constexpr size_t MAX_PRECISION = 9;

    template <auto convert, typename T>
    FastOStream& writeInteger(T value) {
        char* const cursor = _buf;
        _buf = QX_LIKELY(free() >= Util::MAX_DECIMAL_LENGTH)
                   ? cursor + convert(value, cursor, 10)
                   : writeIntegerNearEnd<convert>(cursor, _end, value);
        return *this;
    }

    // The slow paths take and return the cursor, not the stream, which can then stay in registers.
    [[gnu::cold]] static char* fillUp(char* cursor, char* end, const char* s) noexcept;

    template <auto convert, typename T>
    [[gnu::cold, gnu::noinline]] static char* writeIntegerNearEnd(char* cursor, char* end, T value) noexcept {
        char digits[Util::MAX_DECIMAL_LENGTH];
        const auto length = static_cast<size_t>(convert(value, digits, 10));
        return FastOStream(cursor, end).write(digits, length).current();
    }

    char* _buf;  // the cursor: _begin <= _buf <= _end
    char* _begin;
    char* _end;
    int _precision = DEFAULT_PRECISION;
};

/// A FastOStream over `N` bytes of its own. They are not zeroed, so a large one costs only stack space.
template <size_t N>
class StaticOStream : public FastOStream {
public:
    StaticOStream() : FastOStream(_staticBuf, _staticBuf + N) {}

private:
    char _staticBuf[N];
};

/// Manipulators that append the system's text for errno, or nothing while it is 0.
FastOStream& ferror(FastOStream& os);
std::ostream& ferror(std::ostream& os);

}  // namespace Quarrix

namespace std {

/// Quarrix::ferror under a second name.
inline ostream& error(ostream& os) {
    return Quarrix::ferror(os);
}

}  // namespace std
