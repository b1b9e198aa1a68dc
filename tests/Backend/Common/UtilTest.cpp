/*
 * Checks helpers that turn numbers into text and back, take strings apart, read files, print a
 * backtrace and recognise a developer's machine. Most tests run a table of inputs and expected
 * results, with the edge cases of a helper side by side: limits of the integer types, invalid
 * bases, surplus digits and empty text. One template calls the integer writers on a marked buffer,
 * so that each of those calls is also checked for stray writes.
 */
#include "qxapi/Backend/Common/Util.h"

#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <memory>
#include <sstream>
#include <tuple>

#include <gmock/gmock.h>

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryDirectory.h"

namespace Quarrix {
namespace {

/// What `convert` writes, after checking that it touches nothing beyond the length that it reports.
template <typename Convert, typename T, typename... Args>
std::string textOf(Convert convert, T value, Args... args) {
    // 80 characters leave room for 64 binary digits and a sign. The writers add no terminator:
    // even a NUL right after the text would fail the check.
    std::string text(80, '#');
    const auto length = static_cast<size_t>(convert(value, text.data(), args...));
    EXPECT_EQ(text.find_first_not_of('#', length), std::string::npos) << text;
    return text.substr(0, length);
}

TEST(Util, WritesDecimalsOfEveryLength) {
    unsigned long power = 1;
    // power - 1 and power lie on either side of a change in length, such as 99 and 100. From 10 to
    // the 20th on, the product wraps, which is defined for unsigned numbers and simply gives
    // further values to try.
    for (int bit = 0; bit < 64; ++bit, power *= 10) {
        for (const unsigned long value : {power - 1, power, (1UL << bit) - 1, 1UL << bit}) {
            EXPECT_EQ(textOf(Util::ultoa, value, 10), std::to_string(value));
            // Negating as unsigned avoids signed overflow: for bit 63 it yields the smallest long,
            // whose positive counterpart does not exist.
            const auto negated = static_cast<long>(0 - value);
            EXPECT_EQ(textOf(Util::ltoa, negated, 10), std::to_string(negated));
        }
    }
    // Zero counts as having no digits, although ultoa writes one for it.
    EXPECT_EQ(Util::ndigits(0), 0);
    EXPECT_EQ(Util::ndigits(9), 1);
    EXPECT_EQ(Util::ndigits(1000), 4);
    EXPECT_EQ(Util::ndigits(UINT32_MAX), 10);
}

TEST(Util, WritesIntegersInAnyBase) {
    EXPECT_EQ(textOf(Util::itoa, -255, 16), "-ff");
    EXPECT_EQ(textOf(Util::uitoa, 0, 2), "0");
    // 65535 is 1*46656 + 14*1296 + 20*36 + 15, and the digits 14, 20 and 15 are written e, k and
    // f.
    EXPECT_EQ(textOf(Util::ustoa, USHRT_MAX, 36), "1ekf");
    EXPECT_EQ(textOf(Util::stoa, SHRT_MIN, 8), "-100000");
    EXPECT_EQ(textOf(Util::lltoa, LLONG_MIN, 2), "-1" + std::string(63, '0'));
    EXPECT_EQ(textOf(Util::ulltoa, ULLONG_MAX, 2), std::string(64, '1'));
    // Outside bases 2 to 36 nothing is written, not even the sign.
    EXPECT_EQ(textOf(Util::itoa, -5, 1), "");
    EXPECT_EQ(textOf(Util::itoa, -5, 37), "");
}

TEST(Util, FillsAFieldOfFixedWidth) {
    // The sign takes up a place and stands next to the digits, after the fill. What does not fit
    // is cut from the left, so -123 in three places loses its sign and 12345 becomes 345. A width
    // of zero or less gives no text.
    const std::tuple<int, int, char, const char*> cases[] = {
        {7, 2, '0', "07"},      {0, 3, '0', "000"}, {-5, 4, '0', "00-5"},
        {-5, 3, ' ', " -5"},    {-5, 2, '0', "-5"}, {-123, 3, '0', "123"},
        {12345, 3, '0', "345"}, {1, 0, '0', ""},    {1, -1, '0', ""}};
    for (const auto& [value, width, fill, expected] : cases) {
        EXPECT_EQ(textOf(Util::itoa_fixed, value, width, 10, fill), expected);
    }
    // Sign and 16 hexadecimal digits make 17 characters, so one dot fills the 18.
    EXPECT_EQ(textOf(Util::lltoa_fixed, LLONG_MIN, 18, 16, '.'), ".-8000000000000000");
    EXPECT_EQ(textOf(Util::itoa_fixed, 1, 3, 37, '0'), "");
}

TEST(Util, ScalesAFractionOfAnyLength) {
    // The text is read as the digits after a decimal point and scaled to the given number of
    // places: "05" with three places is 50. Surplus digits are cut and reading stops at a foreign
    // character. A leading space or sign uses up a place, so " +5" with four places has its 5 in
    // the third and gives 50.
    const std::tuple<const char*, int, uint32_t> cases[] = {
        {"5", 9, 500000000}, {"05", 3, 50},  {"1234", 2, 12}, {"5x7", 3, 500},
        {"", 9, 0},          {" +5", 4, 50}, {"-5", 3, -50U}, {"1234567891234567891234567", 9, 123456789}};
    for (const auto& [text, places, expected] : cases) {
        EXPECT_EQ(Util::atoin(text, places), expected) << text;
    }
}

TEST(Util, ParsesDecimals) {
    // Results count billionths. A sign is accepted at the front but not after the point. The
    // largest value is 9223372036.854775807; one billionth more already yields the limit, as does
    // anything beyond it on either side. Text without a number gives 0, just like a real zero.
    const std::pair<const char*, int64_t> cases[] = {{"1.5", 1'500'000'000},
                                                     {" -0.25", -250'000'000},
                                                     {"\t-1.5", -1'500'000'000},
                                                     {"1.", 1'000'000'000},
                                                     {"+.5", 500'000'000},
                                                     {".5", 500'000'000},
                                                     {"1.-5", 1'000'000'000},
                                                     {"", 0},
                                                     {"abc", 0},
                                                     {"0.1234567891234567891234567", 123'456'789},
                                                     {"9223372036.854775806", INT64_MAX - 1},
                                                     {"9223372036.854775808", INT64_MAX},
                                                     {"99999999999999999999999", INT64_MAX},
                                                     {"-9223372037", INT64_MIN}};
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Util::parseDecimal(text), expected) << text;
    }
    EXPECT_EQ(Util::parseDecimal(nullptr), 0);
}

TEST(Util, ReadsTheDigitsThatEndAField) {
    const char* text = "12-345x99999999999";
    // The second pointer is the last character itself, not one past it. Reading goes backwards
    // from there to the first non-digit, so the '-' ends the number and is no sign.
    EXPECT_EQ(Util::atoi(text, text + 5), 345);
    EXPECT_EQ(Util::atoi(text + 4, text + 5), 45);
    // The field ends in 'x', so there are no digits to collect.
    EXPECT_EQ(Util::atoi(text, text + 6), 0);
    EXPECT_EQ(Util::atoi(text + 1, text), 0);
    // Eleven nines do not fit: 99999999999 modulo 2^32 is 1215752191.
    EXPECT_EQ(Util::atoi(text, text + 17), 1215752191);
}

TEST(Util, TruncatesDoubles) {
    // Digits are cut, not rounded. 0.29 gives 0.28 because 0.29 * 100 is slightly below 29 in
    // binary. Places are held between 0 and 9, and a negative zero loses its sign.
    const std::tuple<double, int, std::string> cases[] = {{1.999, 2, "1.99"},
                                                          {-0.5, 3, "-0.500"},
                                                          {2.0, 0, "2"},
                                                          {2.5, -1, "2"},
                                                          {0.005, 3, "0.005"},
                                                          {0.29, 2, "0.28"},
                                                          {-0.0, 1, "0.0"},
                                                          {0.5, 12, "0.500000000"},
                                                          {NAN, 2, "nan"},
                                                          {-1e300, 2, "-inf"},
                                                          {-1e19, 9, "-10000000000000000000.000000000"}};
    for (const auto& [value, places, expected] : cases) {
        // The longest case has 31 characters and fills this buffer exactly with its NUL.
        char text[32];
        EXPECT_EQ(Util::modp_dtoa(value, text, places), expected.size());
        EXPECT_EQ(text, expected);
    }
}

TEST(Util, TakesTextsApart) {
    EXPECT_STREQ(Util::basename("a/b/c.cpp"), "c.cpp");
    EXPECT_STREQ(Util::basename("/x"), "/x");
    EXPECT_STREQ(Util::basename("a/"), "");
    EXPECT_STREQ(Util::basename(""), "");
    // Whatever is not an ASCII letter or digit is replaced, including a byte above 127, which is
    // negative where char is signed.
    EXPECT_EQ(Util::cleanString("a-Z.9\xe9", '_'), "a_Z_9_");
    EXPECT_TRUE(Util::startswith("abc", "ab"));
    EXPECT_FALSE(Util::startswith("ab", "abc"));
    EXPECT_FALSE(Util::startswith("cab", "ab"));
}

TEST(Util, ReadsRegularFilesOnly) {
    const Testing::TemporaryDirectory directory;
    size_t size = 0;
    // The caller owns the array and must release it with delete[].
    const std::unique_ptr<const char[]> bytes(
        Util::readFile(directory.write("f", {"a\0b", 3}).c_str(), size));
    ASSERT_EQ(size, 3u);
    // The fourth byte lies beyond the reported size: a NUL is added there, so the content can also
    // be used as a C string.
    EXPECT_EQ(std::string(bytes.get(), 4), std::string("a\0b\0", 4));

    // Opening a fifo for reading normally waits for a writer, so a reader that did not guard
    // against this would hang here.
    ASSERT_EQ(::mkfifo(directory.path("fifo").c_str(), 0600), 0);
    for (const char* name : {"missing", ".", "fifo"}) {
        EXPECT_EQ(Util::readFile(directory.path(name).c_str(), size), nullptr) << name;
        // A failed read leaves the size of the earlier one untouched.
        EXPECT_EQ(size, 3u);
    }
}

TEST(Util, DemanglesTheBacktrace) {
    std::ostringstream os;
    Util::print_backtrace(os);
    EXPECT_THAT(os.str(), testing::ContainsRegex("^Backtrace <[0-9]+> traces: \n  0\\)  "));
    EXPECT_THAT(os.str(), testing::HasSubstr(" : Quarrix::Util::print_backtrace(std::ostream&)+0x"));
    // A frame without a known symbol is still listed, with an empty name.
    EXPECT_THAT(os.str(), testing::HasSubstr(" : ()+0x"));
}

TEST(Util, KnowsADeveloperByAnEmptyVariableToo) {
    const Testing::ScopedEnvironment unset("THIRD_PARTY_JAVA", nullptr);
    EXPECT_FALSE(Util::isDeveloper());
    // The guards are undone in reverse order: first back to unset, then to what the variable was
    // before the test.
    const Testing::ScopedEnvironment empty("THIRD_PARTY_JAVA", "");
    EXPECT_TRUE(Util::isDeveloper());
}

}  // namespace
}  // namespace Quarrix
