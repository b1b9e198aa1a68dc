/*
 * Checks a decimal number that is held as a 64-bit count of billionths, so 1.25 is the raw value
 * 1250000000. Three raw values are set aside as the markers NMA, NDA and NA. The tests cover the
 * ways in, from text and from double, then printing, arithmetic and ordering. Bad text and results
 * that do not fit become NA, while a bad double throws.
 */
#include "qxapi/client/QXFloat.h"

#include <cmath>
#include <sstream>
#include <tuple>

#include <gmock/gmock.h>

namespace QXAPI {
namespace {

// Each of these would compile into a wrong price.
static_assert(!std::is_constructible_v<QXFloat, double>);
// An integer is taken as the raw value, so QXFloat(1) is 0.000000001 and not 1. That has to be
// written out.
static_assert(!std::is_convertible_v<int64_t, QXFloat>);
// Whole factors are allowed, but a factor such as 1.5 must not be cut to 1 unnoticed.
static_assert(!std::is_invocable_v<std::multiplies<>, QXFloat, double>);

TEST(QXFloat, ParsesText) {
    // Digits after the ninth place are cut off, not rounded, and text after the number is ignored.
    // In "12x5" the x stands where the point would and gives 12.5.
    const std::pair<const char*, int64_t> cases[] = {
        {"1.25", 1'250'000'000},
        {"-0.5", -500'000'000},
        {".5", 500'000'000},
        {"-.5", -500'000'000},
        {"+5", 5'000'000'000},
        {"5.", 5'000'000'000},
        {"12x5", 12'500'000'000},
        {"1.5EUR", 1'500'000'000},
        {"0.000000001", 1},
        {"1.1234567899999999999999999", 1'123'456'789},
        {" \t-1.5", -1'500'000'000},
        {"- 1.5", -1'500'000'000},
        {"9223372036.854775807", INT64_MAX},
        {"-9223372036.854775808", INT64_MIN},
    };
    for (const auto& [text, raw] : cases) {
        EXPECT_EQ(QXFloat(text).toInt(), raw) << text;
    }
}

TEST(QXFloat, TextThatWouldGiveAWrongNumberGivesNA) {
    // Since trailing text is ignored, "1.5e-05" would otherwise pass for 1.5. 9223372036.854775808
    // is one billionth more than the largest value.
    for (const char* text : {"", "-", "abc", "N/A", "--1.5", "-+1", "+-1.5", "1.-5", "1.+5", "1. 5",
                             "9223372037", "9223372036.854775808", "99999999999999999999999",
                             "-9223372036.854775807", "1e+06", "1.5e-05", "1.0E7", "1.0875000000000e+02"}) {
        EXPECT_EQ(QXFloat(text), QXFloat::NA) << text;
    }
    EXPECT_EQ(QXFloat(static_cast<const char*>(nullptr)), QXFloat::NA);
    EXPECT_EQ(QXFloat(), QXFloat::NA);
}

TEST(QXFloat, RoundsADoubleWithTiesToEven) {
    // The tie 1.25 goes to the even 1.2, and 2.5 to 2 but 3.5 to 4. 1.005 is no tie, because the
    // nearest double lies just below it.
    const std::tuple<double, int, const char*> cases[] = {
        {1.25, 2, "1.25"},
        {1.25, 1, "1.2"},
        {1.35, 1, "1.4"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {-2.5, 0, "-2"},
        {1.005, 2, "1"},
        {0.1, 9, "0.1"},
        {-0.0005, 3, "0"},
        {1.23456789, 4, "1.2346"},
        {9223372036.0, 0, "9223372036"},
    };
    for (const auto& [value, precision, text] : cases) {
        EXPECT_EQ(QXFloat(value, precision), QXFloat(text)) << value;
    }
    EXPECT_EQ(QXFloat(1.25, 2).toDouble(), 1.25);
}

TEST(QXFloat, RefusesADoubleThatItCannotHold) {
    const std::string range = "' should be between -9.22337e+09 and 9.22337e+09.";
    // The message shows six digits, so a value just past the limit looks like the limit.
    // -9223372036.8 is within the range itself, but at 0 places it rounds to -9223372037, which is
    // not.
    const std::tuple<double, int, std::string> cases[] = {
        {1.0, 10, "Invalid precision '10' should be in the [0...9] range."},
        {1.0, -1, "Invalid precision '-1' should be in the [0...9] range."},
        {1e10, 2, "Invalid value '1e+10" + range},
        {-HUGE_VAL, 2, "Invalid value '-inf" + range},
        {NAN, 2, "Invalid value 'nan" + range},
        {9223372036.854776, 9, "Invalid value '9.22337e+09" + range},
        {-9223372036.8, 0, "Invalid value '-9.22337e+09" + range},
    };
    for (const auto& row : cases) {
        EXPECT_THAT([&] { QXFloat(std::get<0>(row), std::get<1>(row)); },
                    testing::ThrowsMessage<std::out_of_range>(std::get<2>(row)));
    }
}

TEST(QXFloat, PrintsAllNinePlaces) {
    // The sign must survive a whole part of zero, as for -1. INT64_MIN has no positive counterpart
    // in 64 bits, yet prints as a number.
    const std::pair<int64_t, std::string> cases[] = {
        {0, "0.000000000"},
        {-1, "-0.000000001"},
        {-1'050'000'000, "-1.050000000"},
        {INT64_MAX, "9223372036.854775807"},
        {INT64_MIN, "-9223372036.854775808"},
        {iNMA, "NMA"},
        {iNDA, "NDA"},
        {iNA, "N/A"},
    };
    for (const auto& [raw, text] : cases) {
        EXPECT_EQ(QXFloat(raw).toString(), text);
        EXPECT_EQ((std::ostringstream() << QXFloat(raw)).str(), text);
    }
}

TEST(QXFloat, CalculatesExactlyOrGivesNA) {
    QXFloat amount("0.1");
    // 0.1 + 0.2 is 0.3, times -3 is -0.9, less 0.1 is exactly -1, which binary fractions would not
    // promise.
    amount += QXFloat("0.2");
    amount *= -3;
    amount -= QXFloat("0.1");
    EXPECT_EQ(amount, QXFloat("-1"));

    const QXFloat most(INT64_MAX);
    const QXFloat tick(1);
    // A marker as operand gives NA whichever marker it is, even when multiplied by 0. The last sum
    // fits in 64 bits and still has to give NA.
    for (const QXFloat result : {most + tick, amount - most, most * int64_t{2}, QXFloat::NDA + most,
                                 amount - QXFloat::NMA, QXFloat::NMA * 0, QXFloat(INT64_MIN) + tick}) {
        EXPECT_EQ(result, QXFloat::NA);
    }
}

TEST(QXFloat, OrdersByRawValueWithTheMarkersFirst) {
    // In rising order, so that comparing two positions predicts each comparison of the values.
    // Valid numbers start at position 3.
    const QXFloat rising[] = {QXFloat::NMA, QXFloat::NDA, QXFloat::NA, QXFloat("-9000000000"), QXFloat::ZERO};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(QXFloat::isValid(rising[i]), i >= 3);
        for (int j = 0; j < 5; ++j) {
            const QXFloat a = rising[i];
            const QXFloat b = rising[j];
            EXPECT_EQ(std::tuple(a<b, a <= b, a == b, a != b, a >= b, a> b, a.compare(b)),
                      std::tuple(i<j, i <= j, i == j, i != j, i >= j, i> j, (i > j) - (i < j)));
        }
    }
}

}  // namespace
}  // namespace QXAPI
