#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <type_traits>

namespace Quarrix {

namespace ASCII {
inline constexpr char SOH = 0x01;
inline constexpr char US = 0x1F;
inline constexpr char ETX = 0x03;
}  // namespace ASCII

/// Conversions between numbers and text that allocate nothing, and a few small text and file operations.
/// Any thread may call any of them.
class Util {
public:
    Util() = delete;

    /// The longest decimal text of a 64-bit integer, signed or not.
    static constexpr size_t MAX_DECIMAL_LENGTH = 20;

    /// Each writes `value` in `base`, with lower-case letters and no NUL: 65 characters at the most.
    /// @return the number of characters written; 0 if `base` is not in 2..36.
    static int stoa(short value, char* result, unsigned base) { return itoa_T(value, result, base); }
    static int itoa(int value, char* result, unsigned base) { return itoa_T(value, result, base); }
    static int ltoa(long value, char* result, unsigned base) { return itoa_T(value, result, base); }
    static int lltoa(long long value, char* result, unsigned base) { return itoa_T(value, result, base); }
    static int ustoa(unsigned short value, char* result, unsigned base) {
        return itoa_T(value, result, base);
    }
    static int uitoa(unsigned value, char* result, unsigned base) { return itoa_T(value, result, base); }
    static int ultoa(unsigned long value, char* result, unsigned base) { return itoa_T(value, result, base); }
    static int ulltoa(unsigned long long value, char* result, unsigned base) {
        return itoa_T(value, result, base);
    }

    /// Each writes exactly `alignment` characters and no NUL: `value` on the right, `fill` to the left of its
    /// sign ("00-5"). A number that is too long loses its sign first, then its high digits.
    /// @return `alignment`; 0, with nothing written, if that is not positive or `base` is not in 2..36.
    static int stoa_fixed(short value, char* result, int alignment, unsigned base, char fill) {
        return itoa_T_fixed(value, result, alignment, base, fill);
    }
    static int itoa_fixed(int value, char* result, int alignment, unsigned base, char fill) {
        return itoa_T_fixed(value, result, alignment, base, fill);
    }
    static int ltoa_fixed(long value, char* result, int alignment, unsigned base, char fill) {
        return itoa_T_fixed(value, result, alignment, base, fill);
    }
    static int lltoa_fixed(long long value, char* result, int alignment, unsigned base, char fill) {
        return itoa_T_fixed(value, result, alignment, base, fill);
    }
    static int ustoa_fixed(unsigned short value, char* result, int alignment, unsigned base, char fill) {
        return itoa_T_fixed(value, result, alignment, base, fill);
    }
    static int uitoa_fixed(unsigned value, char* result, int alignment, unsigned base, char fill) {
        return itoa_T_fixed(value, result, alignment, base, fill);
    }
    static int ultoa_fixed(unsigned long value, char* result, int alignment, unsigned base, char fill) {
        return itoa_T_fixed(value, result, alignment, base, fill);
    }
    static int ulltoa_fixed(unsigned long long value, char* result, int alignment, unsigned base, char fill) {
        return itoa_T_fixed(value, result, alignment, base, fill);
    }

    /// The number of decimal digits of `value`; 0 has none.
    static int ndigits(uint32_t value);

    /// Reads the digits after a decimal point as `ndigits` places: with 3, "05" is 50 and "123456" is 123.
    /// Leading white space and a sign are accepted, and take up a place each. The result wraps at 32 bits.
    static uint32_t atoin(const char* s, int ndigits);

    /// Reads a decimal such as "-0.25", scaled by 10^9. Places after the ninth are dropped.
    /// @return 0 for null or a text without a number; the nearest limit for a number that does not fit.
    static int64_t parseDecimal(const char* s);

    /// The value of the run of digits that ends at `e`, inclusive, and starts no earlier than `s`.
    /// It wraps at 32 bits.
    static int atoi(const char* s, const char* e);

    /// Writes `value` with `prec` places (0 to 9) and a NUL: 32 bytes at the most. It truncates and never
    /// rounds, so 0.29, which is stored as a little less, gives "0.28". From 2^64 on the text is "inf".
    /// @return the length of the text.
    static size_t modp_dtoa(double value, char* str, int prec);

    /// The text after the last '/'. The first character does not count as one: "/x" stays "/x".
    static const char* basename(const char* s);

    /// Writes the calling thread's ten innermost frames, one to a line.
    static void print_backtrace(std::ostream& os);

    /// The bytes of a file, followed by a NUL that `sz` does not count. The caller frees them with delete[].
    /// @return null, leaving `sz` alone, for anything but a regular file that can be read.
    static const char* readFile(const char* filename, size_t& sz);

    /// A copy of `s` with `replacement` for every character that is not an ASCII letter or digit.
    static std::string cleanString(const std::string& s, char replacement);

    static bool startswith(const std::string& s, const std::string& prefix);

    /// Whether the environment variable THIRD_PARTY_JAVA is set, be it to nothing.
    static bool isDeveloper();

private:
    /// An integer of any type, taken apart so that the most negative one is no special case.
    struct SignAndMagnitude {
        template <typename T>
        explicit SignAndMagnitude(T value) : magnitude(static_cast<uint64_t>(value)) {
            if constexpr (std::is_signed_v<T>) {
                negative = value < 0;
                magnitude = negative ? 0 - magnitude : magnitude;
            }
        }

        uint64_t magnitude;
        bool negative = false;
    };

    template <typename T>
    static int itoa_T(T value, char* result, unsigned base) {
        const SignAndMagnitude number(value);
        return base == 10 ? writeDecimal(number, result) : writeInBase(number, result, base);
    }

    template <typename T>
    static int itoa_T_fixed(T value, char* result, int alignment, unsigned base, char fill) {
        if (!isBase(base) || alignment <= 0) {
            return 0;
        }
        SignAndMagnitude number(value);
        char* first = result + alignment;
        do {
            *--first = DIGITS[number.magnitude % base];
            number.magnitude /= base;
        } while (number.magnitude != 0 && first != result);
        if (number.negative && first != result) {
            *--first = '-';
        }
        while (first != result) {
            *--first = fill;
        }
        return alignment;
    }

    static bool isBase(unsigned base) { return base >= 2 && base <= 36; }
    static int writeDecimal(SignAndMagnitude number, char* result) noexcept;
    static int writeInBase(SignAndMagnitude number, char* result, unsigned base) noexcept;

    static constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
};

}  // namespace Quarrix
