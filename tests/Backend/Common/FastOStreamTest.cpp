/*
 * Checks that a FastOStream formats texts, numbers and times into a fixed region and cuts what
 * does not fit. The append functions each write one kind of value, and CutsEveryAppendAtItsEnd
 * runs them with every amount of room from none to one byte more than the text needs. The other
 * tests compare with printf, a standard stream or literal text.
 */
#include "qxapi/Backend/Common/FastOStream.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <gtest/gtest.h>

#include "qxapi/Backend/Common/TimeUtil.h"
#include "tests/support/ScopedEnvironment.h"

namespace Quarrix {
namespace {

using namespace std::literals;

std::string textOf(const FastOStream& os) {
    return {os.begin(), os.size()};
}

TEST(FastOStream, AppendsTexts) {
    StaticOStream<32> os;
    // A null pointer adds nothing. The zero bytes inside the string and the view are kept, because
    // both carry their length.
    os << 'a' << "b" << static_cast<const char*>(nullptr) << "c\0d"s
       << "e\0f"sv;
    os.write_pad("abc", 5, '.').write_pad("abcdefg", 5, '.');
    EXPECT_EQ(textOf(os), "abce\0fabc..abcde"s);
}

TEST(FastOStream, TerminatesOnce) {
    StaticOStream<32> os;
    os << "ab" << 7;
    EXPECT_STREQ(os.ends(), "ab7");
    // The first ends() took the size from 3 to 4 by adding the zero byte; this one must not add
    // another.
    os.ends();
    EXPECT_EQ(os.size(), 4u);

    os.init(os.begin(), os.end());
    EXPECT_STREQ(os.ends(), "");
    EXPECT_EQ(os.size(), 1u);
}

TEST(FastOStream, WritesDoublesAsPrintfDoes) {
    for (const double value :
         {0.0, -0.0, 2.5, 1.25, -0.0004, 1e-9, 123456.789, -DBL_MAX, HUGE_VAL, std::nan("")}) {
        for (const int places : {0, 1, 3, 9}) {
            // The longest text is -DBL_MAX with 9 places: a sign, 309 digits, a point and 9 more
            // digits make 320.
            char expected[400];
            std::snprintf(expected, sizeof expected, "%.*f", places, value);
            StaticOStream<400> os;
            EXPECT_EQ(textOf(os.setprecision(places) << value), expected);
        }
    }
    StaticOStream<32> os;
    // Without setprecision() a number gets five places. The 12 asked for next come out as 9.
    os << 0.5F << ' ';
    EXPECT_EQ(textOf(os.setprecision(12) << 0.5), "0.50000 0.500000000");
}

FastOStream& appendTexts(FastOStream& os) {
    return os << 'a' << "bcd" << 'e';
}

// The numbers run together without a separator: -9223372036854775808, -7, 18446744073709551615 and
// 8.
FastOStream& appendIntegers(FastOStream& os) {
    return os << LLONG_MIN << short{-7} << ULONG_MAX << 8U;
}

FastOStream& appendFloatingPoint(FastOStream& os) {
    return os << -1.5 << 2.5F;
}

FastOStream& appendPadded(FastOStream& os) {
    return os.write_pad("abc", 6, '.');
}

// The three bytes are passed over and not written, so the '#' that filled the region shows
// through.
FastOStream& stepOver(FastOStream& os) {
    return os.advance(3) << 'x';
}

FastOStream& appendErrno(FastOStream& os) {
    errno = ENOENT;
    return os << ferror;
}

FastOStream& appendFix(FastOStream& os) {
    TimeUtil::toFIX(0, os, false);
    return os;
}

FastOStream& appendDatabaseForm(FastOStream& os) {
    TimeUtil::dumpString(0, os);
    return os;
}

TEST(FastOStream, CutsEveryAppendAtItsEnd) {
    const Testing::ScopedEnvironment zone("TZ", "UTC");
    const std::pair<FastOStream& (*)(FastOStream&), std::string> appends[] = {
        {appendTexts, "abcde"},
        {appendIntegers, "-9223372036854775808-7184467440737095516158"},
        {appendFloatingPoint, "-1.500002.50000"},
        {appendPadded, "abc..."},
        {stepOver, "###x"},
        {appendErrno, "No such file or directory"},
        {appendFix, "19700101-00:00:00.000"},
        {appendDatabaseForm, "1970-01-01 00:00:00.000000"}};

    for (const auto& [append, whole] : appends) {
        for (size_t room = 0; room <= whole.size() + 1; ++room) {
            SCOPED_TRACE(whole + " in " + std::to_string(room));
            std::string region(64, '#');
            FastOStream os(region.data(), region.data() + room);
            EXPECT_EQ(textOf(os << append), whole.substr(0, room));
            // The terminator needs a byte too. With room for 5, "abcde" fits whole, but ends()
            // gives up its last character and returns "abcd".
            EXPECT_EQ(os.ends(), whole.substr(0, room == 0 ? 0 : room - 1));
            EXPECT_EQ(os.free(), 0u);
            // What lies behind the room must still be '#', or something was written past the end.
            EXPECT_EQ(region.find_first_not_of('#', room), std::string::npos);
        }
    }
}

TEST(FastOStream, ReportsErrnoOnlyWhenItIsSet) {
    StaticOStream<32> fast;
    std::ostringstream standard;
    errno = 0;
    fast << ferror;
    standard << ferror;
    errno = EPIPE;
    standard << std::error;
    EXPECT_EQ(fast.size(), 0u);
    EXPECT_EQ(standard.str(), "Broken pipe");
}

}  // namespace
}  // namespace Quarrix
