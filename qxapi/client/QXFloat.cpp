/*
 * Turns doubles and text into raw values, counts of 10^-9, and raw values back into text. The two
 * ways in fail differently: a double that does not fit throws, while text that cannot be read
 * becomes NA. Both scale in integers with overflow checks, so no place is lost after the first
 * rounding.
 */
#include "qxapi/client/QXFloat.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "qxapi/Backend/Common/Util.h"

namespace QXAPI {
namespace {

using Quarrix::Util;

// POWERS_OF_TEN[PLACES] must equal the SCALE of the class, by which toString() divides.
constexpr int PLACES = 9;
constexpr int64_t POWERS_OF_TEN[PLACES + 1] = {1,       10,        100,        1'000,       10'000,
                                               100'000, 1'000'000, 10'000'000, 100'000'000, 1'000'000'000};
// About 2^63 / 10^9, the largest number whose raw value fits into 64 bits.
constexpr double LIMIT = 9'223'372'036.854776;

[[noreturn, gnu::cold]] void throwInvalidPrecision(int precision) {
    throw std::out_of_range("Invalid precision '" + std::to_string(precision) +
                            "' should be in the [0...9] range.");
}

[[noreturn, gnu::cold]] void throwInvalidValue(double value) {
    std::ostringstream text;
    text << "Invalid value '" << value << "' should be between " << -LIMIT << " and " << LIMIT << ".";
    throw std::out_of_range(text.str());
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSign(char c) {
    return c == '-' || c == '+';
}

// The cast matters where char is signed: std::isspace() is undefined for negative values other
// than EOF.
bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

const char* skipBlanks(const char* text) {
    while (isBlank(*text)) {
        ++text;
    }
    return text;
}

bool startsWithExponent(const char* text) {
    // Each character is read only if the one before it matched, so the test never runs past the
    // NUL.
    return (text[0] == 'e' || text[0] == 'E') && isDigit(text[isSign(text[1]) ? 2 : 1]);
}

/// The raw value of `text`, or iNA.
int64_t parse(const char* text) {
    text = skipBlanks(text);
    const bool negative = *text == '-';
    if (negative) {
        // Blanks may follow a minus but not a plus: "- 5" is -5, while "+ 5" fails in
        // from_chars().
        text = skipBlanks(text + 1);
    } else if (*text == '+') {
        ++text;
    }

    uint64_t whole = 0;
    if (*text != '.') {
        const auto [next, error] = std::from_chars(text, text + std::strlen(text), whole);
        if (error != std::errc()) {
            return iNA;
        }
        text = next;
    }

    uint64_t fraction = 0;
    if (*text != '\0') {
        const char* digits = text + 1;
        const char* rest = digits + std::strspn(digits, "0123456789");
        // Looks for an exponent on both sides of the digits: "1e-5" has its sign right after the
        // separator, "1.5e-05" has its "e-05" in `rest`.
        if (isSign(*digits) || isBlank(*digits) || startsWithExponent(rest)) {
            return iNA;
        }
        fraction = isDigit(*digits) ? Util::atoin(digits, PLACES) : 0;
    }

    const int64_t sign = negative ? -1 : 1;
    int64_t raw = 0;
    // The sign goes in before the sum, so negative numbers use their full range. "-1.25" gives
    // -1000000000, then -1250000000.
    const bool overflow = __builtin_mul_overflow(whole, sign * POWERS_OF_TEN[PLACES], &raw) ||
                          __builtin_add_overflow(raw, sign * static_cast<int64_t>(fraction), &raw);
    // A sum that lands on NMA or NDA must not pass for that marker.
    return overflow || !QXFloat::isValid(QXFloat(raw)) ? iNA : raw;
}

}  // namespace

QXFloat::QXFloat(double value, int precision) {
    if (precision < 0 || precision > PLACES) {
        throwInvalidPrecision(precision);
    }
    const double units = std::nearbyint(value * static_cast<double>(POWERS_OF_TEN[precision]));
    // The upper bound is strict because 2^63 itself does not fit. This test must precede the cast
    // below, which is undefined out of range.
    const bool inRange = std::fabs(value) <= LIMIT && units >= -0x1p63 && units < 0x1p63;  // false for NaN
    if (!inRange ||
        __builtin_mul_overflow(static_cast<int64_t>(units), POWERS_OF_TEN[PLACES - precision], &_value)) {
        throwInvalidValue(value);
    }
}

QXFloat::QXFloat(const char* text) : _value(text != nullptr ? parse(text) : iNA) {}

size_t QXFloat::toString(char* buf) const {
    if (!isValid(*this)) {
        // The three texts are equally long, so one size serves them all.
        std::memcpy(buf, _value == iNMA ? "NMA" : _value == iNDA ? "NDA" : "N/A", sizeof "N/A");
        return sizeof "N/A" - 1;
    }
    char* out = buf;
    auto magnitude = static_cast<uint64_t>(_value);
    if (_value < 0) {
        *out++ = '-';
        // Negating as unsigned also works for INT64_MIN, whose magnitude no int64_t can hold.
        magnitude = 0 - magnitude;
    }
    out += Util::ultoa(magnitude / SCALE, out, 10);
    *out++ = '.';
    // The zeros in front keep the places: raw 5 is "0.000000005", not "0.5".
    out += Util::ultoa_fixed(magnitude % SCALE, out, PLACES, 10, '0');
    *out = '\0';
    return static_cast<size_t>(out - buf);
}

std::string QXFloat::toString() const {
    char text[MAX_TEXT_SIZE];
    return {text, toString(text)};
}

std::ostream& operator<<(std::ostream& os, const QXFloat& f) {
    char text[QXFloat::MAX_TEXT_SIZE];
    f.toString(text);
    return os << text;
}

}  // namespace QXAPI
