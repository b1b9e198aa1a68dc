/*
 * Checks a clock that can be stopped or shifted, and the conversions between nanoseconds since
 * 1970 and calendar days, time zones, system types and text. Most expectations derive from one
 * instant on a Tuesday in November 2023. Override and offset are static and the zone is an
 * environment variable, so the fixture sets the zone to UTC and puts the clock back after each
 * test. Some tests switch to Tokyo, where that instant already falls on the next day, to tell UTC
 * from local time.
 */
#include "qxapi/Backend/Common/TimeUtil.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include <boost/date_time/posix_time/posix_time_duration.hpp>
#include <gtest/gtest.h>

#include "tests/support/ScopedEnvironment.h"

namespace Quarrix {
namespace {

// Midnight UTC: 1'699'920'000 seconds are exactly 19'675 days. SECOND lies 80'000 seconds later,
// which is 22:13:20.
constexpr Timestamp_t TUESDAY = 1'699'920'000'000'000'000;  // 2023-11-14
constexpr Timestamp_t SECOND = 1'700'000'000'000'000'000;   // 22:13:20 on that day, 17:13:20 in New York
// Nine different digits show where a conversion cuts: 123 for milliseconds, 123456 for
// microseconds.
constexpr Timestamp_t MOMENT = SECOND + 123'456'789;

class TimeUtilTest : public testing::Test {
    void TearDown() override {
        TimeUtil::setOverrideTime(0);
        TimeUtil::dateOffsetDbg_ns = 0;
    }

    Testing::ScopedEnvironment _zone{"TZ", "UTC"};
};

// Formats MOMENT into a buffer of '#' and checks that nothing beyond the reported size was
// touched. That size includes the NUL. For size 0, size - 1 wraps to npos, which is also what the
// search for a NUL yields then, so the second check holds there too.
std::string format(bool date, bool fraction, char timeSeparator, size_t room = 64) {
    std::string text(64, '#');
    const auto size = static_cast<size_t>(
        TimeUtil::formatString(MOMENT, text.data(), room, date, fraction, timeSeparator, '.', ',', true));
    EXPECT_EQ(text.find_first_not_of('#', size), std::string::npos);
    EXPECT_EQ(text.find('\0'), size - 1);
    return text.substr(0, size == 0 ? 0 : size - 1);
}

TEST_F(TimeUtilTest, TheOverrideStopsTheClockAndTheOffsetShiftsIt) {
    TimeUtil::dateOffsetDbg_ns = TimeUtil::ONE_DAY;
    for (const auto clock : {TimeUtil::now, TimeUtil::gettimeofday}) {
        TimeUtil::setOverrideTime(42);
        // The override wins over the offset: 42 comes back without the extra day.
        EXPECT_EQ(clock(), 42);

        TimeUtil::setOverrideTime(0);
        // A clock that counts whole microseconds may lag a nanosecond reading by up to 999 ns,
        // hence the allowance of one microsecond.
        const Timestamp_t before = TimeUtil::readClock(CLOCK_REALTIME) - TimeUtil::ONE_USEC;
        const Timestamp_t unshifted = clock() - TimeUtil::ONE_DAY;
        EXPECT_GE(unshifted, before);
        EXPECT_LE(unshifted, TimeUtil::readClock(CLOCK_REALTIME));
    }
}

TEST_F(TimeUtilTest, FindsTheStartOfDayAndWeekInUtc) {
    const Testing::ScopedEnvironment zone("TZ", "Asia/Tokyo");
    TimeUtil::dateOffsetDbg_ns = 7;
    // 2000 weeks later the time is about 2.9 billion seconds, beyond the 2'147'483'647 that a
    // signed 32-bit count can hold.
    for (const Timestamp_t weeksLater : {0, 2000}) {
        const Timestamp_t shift = weeksLater * 7 * TimeUtil::ONE_DAY;
        TimeUtil::overrideSystemTime = MOMENT + shift;
        Timestamp_t time = 0;
        Timestamp_t date = 0;
        TimeUtil::nowDate(time, date, false);
        EXPECT_EQ(time, MOMENT + shift);
        // The offset of 7 ns is added to the date, while the overridden time stays as it is.
        EXPECT_EQ(date, TUESDAY + shift + 7);
        TimeUtil::nowDate(time, date, true);
        // Weeks begin on Sunday, two days before this Tuesday.
        EXPECT_EQ(date, TUESDAY - 2 * TimeUtil::ONE_DAY + shift + 7);
    }

    Timestamp_t t = MOMENT;
    // The time of day is replaced, not added to, and hour 25 runs into the next day: 90'000 + 60 +
    // 2 seconds and 3 ns.
    TimeUtil::setTime(t, 25, 1, 2, 3);
    EXPECT_EQ(t, TUESDAY + 90'062'000'000'003);
}

TEST_F(TimeUtilTest, CountsDownToTheLogoutInNewYork) {
    TimeUtil::overrideSystemTime = MOMENT;
    EXPECT_EQ(TimeUtil::getTimeTillLogout(true, 17, 13, 20), 0);
    // That second has just passed, so the answer is the same time tomorrow, one second short of a
    // day. The fraction in MOMENT plays no part.
    EXPECT_EQ(TimeUtil::getTimeTillLogout(true, 17, 13, 19), TimeUtil::ONE_DAY - TimeUtil::ONE_SEC);
    EXPECT_EQ(TimeUtil::getTimeTillLogout(true, 24, 0, 0), -1);
    EXPECT_EQ(TimeUtil::getTimeTillLogout(true, 0, 0, -1), -1);
    // Looking up New York must leave the zone of the process at UTC.
    EXPECT_EQ(TimeUtil::toString(SECOND), "2023-11-14 22:13:20.000000");

    const Testing::ScopedEnvironment noZone("TZ", nullptr);
    TimeUtil::dateOffsetDbg_ns = TimeUtil::ONE_MIN;
    // The offset counts here in spite of the override: it is 17:14:20 in New York, an hour before
    // the logout. TZ was unset before the call and must be unset after it, not empty.
    EXPECT_EQ(TimeUtil::getTimeTillLogout(false, 18, 14, 20), TimeUtil::ONE_HOUR);
    EXPECT_EQ(std::getenv("TZ"), nullptr);
}

TEST_F(TimeUtilTest, ComparesZonesAtTheInstantOfTheFirstCall) {
    TimeUtil::overrideSystemTime = MOMENT;
    EXPECT_EQ(TimeUtil::tzDiff("UTC", "America/New_York"), -5 * TimeUtil::ONE_HOUR);
    // 200 days later it is June, when New York is 13 hours behind Tokyo. The 14 hours expected
    // below show that the winter offset of the first call is kept.
    TimeUtil::overrideSystemTime = MOMENT + 200 * TimeUtil::ONE_DAY;
    EXPECT_EQ(TimeUtil::tzDiff("America/New_York", "Asia/Tokyo"), 14 * TimeUtil::ONE_HOUR);
    EXPECT_EQ(TimeUtil::tzDiff(nullptr, "Asia/Tokyo"), 0);
    EXPECT_STREQ(std::getenv("TZ"), "UTC");
}

TEST_F(TimeUtilTest, ConvertsByTruncating) {
    timeval tv{};
    TimeUtil::convertTo(MOMENT, tv);
    EXPECT_EQ(TimeUtil::convertFrom(tv), SECOND + 123'456'000);

    boost::posix_time::time_duration duration;
    TimeUtil::convertTo(MOMENT, duration);
    // This conversion keeps milliseconds only, while timeval above keeps microseconds.
    EXPECT_EQ(duration.total_microseconds(), 1'700'000'000'123'000);
}

TEST_F(TimeUtilTest, WritesEveryForm) {
    EXPECT_EQ(format(true, true, ':'), "2023-11-14.22:13:20,123456");
    // The separator between date and time stays even when the date is left out.
    EXPECT_EQ(format(false, true, ':'), ".22:13:20,123456");
    // A NUL as time separator means none at all.
    EXPECT_EQ(format(true, false, '\0'), "2023-11-14.221320");
    EXPECT_EQ(TimeUtil::toString(SECOND + 999), "2023-11-14 22:13:20.000000");

    char date[27];
    // Ten characters and the NUL make 11.
    EXPECT_EQ(TimeUtil::formatPQDate(MOMENT, date, sizeof date), 11);
    EXPECT_STREQ(date, "2023-11-14");

    std::ostringstream os;
    TimeUtil::toFIX(MOMENT, os, false);
    TimeUtil::toFIX(MOMENT, os << ' ', true);
    // The microseconds are padded to six digits: 42 becomes 000042.
    os << ' ' << timeval{1'700'000'000, 42};
    EXPECT_EQ(os.str(), "20231114-22:13:20.123 20231114 2023-11-14.22:13:20,000042");

    const Testing::ScopedEnvironment zone("TZ", "Asia/Tokyo");
    EXPECT_EQ(TimeUtil::toString(MOMENT), "2023-11-15 07:13:20.123456");
}

TEST_F(TimeUtilTest, KeepsToTheBuffer) {
    // The whole text has 26 characters and needs 27 bytes with its NUL. One byte less costs the
    // last digit, a single byte holds just the NUL, and with no room nothing is written.
    EXPECT_EQ(format(true, true, ':', 26), "2023-11-14.22:13:20,12345");
    EXPECT_EQ(format(true, true, ':', 1), "");
    EXPECT_EQ(format(true, true, ':', 0), "");
    EXPECT_EQ(TimeUtil::formatPQTimestamp(MOMENT, nullptr, 27), 0);
}

TEST_F(TimeUtilTest, ParsesTheDatabaseForm) {
    const Testing::ScopedEnvironment zone("TZ", "Asia/Tokyo");
    // The texts are read as UTC although the zone is Tokyo. An incomplete date gives 0, and an
    // incomplete time leaves the date alone. A trailing zone is ignored, and digits after the
    // ninth are dropped. The last two lie beyond what 64-bit nanoseconds can hold, which ends on
    // 2262-04-11 at 23:47:16.
    const std::pair<const char*, Timestamp_t> cases[] = {
        {"2023-11-1", 0},
        {"2023-11-14", TUESDAY},
        {"2023-11-14 22:13:2", TUESDAY},
        {"2023-11-14 22:13:20", SECOND},
        {"2023-11-14T22:13:20.5Z", SECOND + TimeUtil::HALF_SEC},
        {"2023-11-14 22:13:20 -0500", SECOND},
        {"2023-11-14 22:13:20.1234567891234567891234567", MOMENT},
        {"9999-12-31 01:00:00", 0},
        {"2262-04-11 23:59:59", 0}};
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(TimeUtil::parseTimestampString(text, false), expected) << text;
    }
    // The flag drops the time of day.
    EXPECT_EQ(TimeUtil::parseTimestampString("2023-11-14 22:13:20", true), TUESDAY);
}

TEST_F(TimeUtilTest, ParsesTheFixForm) {
    // Month 23 of 2022 carries over into November 2023. A year before 1900 or a month 0 makes the
    // date count as zero, so only the time is left. Seconds too long for a number add nothing.
    const std::pair<const char*, Timestamp_t> cases[] = {{"20231114-22:13:20.123456789", MOMENT},
                                                         {"20231114-22:13:20", SECOND},
                                                         {"20231114-22:13:2", 0},
                                                         {"20222314-22:13:20", SECOND},
                                                         {"18991231-00:00:01", TimeUtil::ONE_SEC},
                                                         {"20230014-00:00:01", TimeUtil::ONE_SEC},
                                                         {"20231114-00:00:99999999999999999999", TUESDAY}};
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(TimeUtil::parseFIX(text), expected) << text;
    }
}

// Tries 60'000 values, since an inexact step in scaling the fraction might spoil just a few of
// them.
TEST_F(TimeUtilTest, ParsesEveryMillisecondOfAMinuteExactly) {
    const Timestamp_t start = TUESDAY + 9 * TimeUtil::ONE_HOUR + 30 * TimeUtil::ONE_MIN;
    for (Timestamp_t t = start; t < start + TimeUtil::ONE_MIN; t += TimeUtil::ONE_MSEC) {
        std::ostringstream os;
        TimeUtil::toFIX(t, os, false);
        ASSERT_EQ(TimeUtil::parseFIX(os.str()), t) << os.str();
    }
}

TEST_F(TimeUtilTest, ReadsNothingBeyondAShortText) {
    // The last number is the shortest length that gives a result: a time may have a one-digit
    // second, and a timestamp may consist of its date alone.
    const std::tuple<Timestamp_t (*)(const char*), std::string, size_t> parsers[] = {
        {TimeUtil::parseYYYYMMDD, "20231114", 8},
        {TimeUtil::parseHH_MM_SSsss, "22:13:20.5", 7},
        {[](const char* p) { return TimeUtil::parseTimestampString(p, false); }, "2023-11-14 22:13:20.5",
         10}};
    for (const auto& [parse, whole, shortest] : parsers) {
        EXPECT_EQ(parse(nullptr), 0);
        for (size_t length = 0; length <= whole.size(); ++length) {
            // Not a byte to spare, so that AddressSanitizer sees a read beyond the NUL.
            std::vector<char> text(length + 1);
            // copy() adds no terminator. The vector starts out zeroed, so its last byte already is
            // the NUL.
            whole.copy(text.data(), length);
            EXPECT_EQ(parse(text.data()) != 0, length >= shortest) << text.data();
        }
    }
}

}  // namespace
}  // namespace Quarrix
