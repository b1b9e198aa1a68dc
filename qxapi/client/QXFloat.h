#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <type_traits>

namespace QXAPI {

/// The raw values of the three markers.
inline constexpr int64_t iNMA = INT64_MIN + 1;
inline constexpr int64_t iNDA = INT64_MIN + 2;
inline constexpr int64_t iNA = INT64_MIN + 3;

/// Every price and amount of the API: a decimal with nine exact places, held as the number times 10^9.
///
/// Three raw values are markers and not numbers: NMA, NDA, and NA for a decimal that has no value.
/// Comparisons go by raw value, so a marker equals itself and sorts below the numbers. Arithmetic on a
/// marker gives NA, and so does arithmetic that overflows.
class QXFloat {
public:
    static const QXFloat NMA;
    static const QXFloat NDA;
    static const QXFloat NA;
    static const QXFloat ZERO;

    /// Room for the longest text that toString() writes, with its NUL.
    static constexpr size_t MAX_TEXT_SIZE = 22;

    /// NA.
    constexpr QXFloat() = default;

    /// From the raw value: QXFloat(5) is 0.000000005, not five.
    template <class Integer, std::enable_if_t<std::is_integral_v<Integer>, int> = 0>
    explicit constexpr QXFloat(Integer value) : _value(static_cast<int64_t>(value)) {}

    /// A floating-point number needs its precision: write QXFloat(1.25, 2).
    template <class Real, std::enable_if_t<std::is_floating_point_v<Real>, int> = 0>
    explicit QXFloat(Real value) = delete;

    /// `value` rounded to `precision` places (0 to 9), ties to even.
    /// @throws std::out_of_range for another precision, for NaN, and beyond about +-9.22e9.
    QXFloat(double value, int precision);

    /// From text such as "-1.25". Any one character separates the fraction, whose first nine digits count,
    /// and what follows the fraction is ignored: "1,000,000" is 1, and "1e6" is 1.6.
    /// A null pointer, text that is no number, a number out of range, and a fraction with an exponent
    /// ("1.5e-05") give NA.
    QXFloat(const char* text);
    QXFloat(const std::string& text) : QXFloat(text.c_str()) {}

    /// NA. Being a second match for a literal 0, it stops `price == 0` from compiling as a test for NA.
    constexpr QXFloat(std::nullptr_t) {}

    /// False for the three markers.
    static constexpr bool isValid(const QXFloat& f) { return f._value < iNMA || f._value > iNA; }

    /// The raw value.
    constexpr int64_t toInt() const { return _value; }

    /// A marker converts like any raw value, to about -9.22e9: ask isValid() first.
    constexpr double toDouble() const { return static_cast<double>(_value) / SCALE; }

    /// Writes the number with all nine places ("1.250000000"), or "NMA", "NDA" or "N/A", and a NUL, into
    /// the MAX_TEXT_SIZE bytes at `buf`.
    /// @return the length of the text.
    size_t toString(char* buf) const;
    std::string toString() const;

    constexpr bool operator==(const QXFloat& other) const { return _value == other._value; }
    constexpr bool operator!=(const QXFloat& other) const { return _value != other._value; }
    constexpr bool operator<(const QXFloat& other) const { return _value < other._value; }
    constexpr bool operator>(const QXFloat& other) const { return _value > other._value; }
    constexpr bool operator<=(const QXFloat& other) const { return _value <= other._value; }
    constexpr bool operator>=(const QXFloat& other) const { return _value >= other._value; }

    /// -1, 0 or 1 as this is less than, equal to or greater than `other`.
    constexpr int compare(const QXFloat& other) const { return *this < other ? -1 : *this > other ? 1 : 0; }

    QXFloat operator+(const QXFloat& other) const {
        QXFloat sum;
        return orNA(__builtin_add_overflow(_value, other._value, &sum._value) || !isValid(other), sum);
    }

    QXFloat operator-(const QXFloat& other) const {
        QXFloat difference;
        return orNA(__builtin_sub_overflow(_value, other._value, &difference._value) || !isValid(other),
                    difference);
    }

    /// Takes a factor of any integer type, and no other: 1.5 would silently become 1.
    template <class Integer, std::enable_if_t<std::is_integral_v<Integer>, int> = 0>
    QXFloat operator*(Integer factor) const {
        QXFloat product;
        return orNA(__builtin_mul_overflow(_value, +factor, &product._value), product);
    }

    QXFloat& operator+=(const QXFloat& other) { return *this = *this + other; }
    QXFloat& operator-=(const QXFloat& other) { return *this = *this - other; }

    template <class Integer, std::enable_if_t<std::is_integral_v<Integer>, int> = 0>
    QXFloat& operator*=(Integer factor) {
        return *this = *this * factor;
    }

private:
    static constexpr int64_t SCALE = 1'000'000'000;

    /// The result of an operation on this decimal. One that lands on a marker has overflowed too.
    QXFloat orNA(bool failed, const QXFloat& result) const {
        return failed || !isValid(*this) || !isValid(result) ? QXFloat() : result;
    }

    int64_t _value = iNA;
};

inline constexpr QXFloat QXFloat::NMA{iNMA};
inline constexpr QXFloat QXFloat::NDA{iNDA};
inline constexpr QXFloat QXFloat::NA{iNA};
inline constexpr QXFloat QXFloat::ZERO{0};

/// Inserts the text of toString().
std::ostream& operator<<(std::ostream& os, const QXFloat& f);

}  // namespace QXAPI
