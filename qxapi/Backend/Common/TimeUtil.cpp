#include "qxapi/Backend/Common/TimeUtil.h"

#include <syslog.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>

#include <boost/date_time/posix_time/posix_time_duration.hpp>

#include "qxapi/Backend/Common/FastOStream.h"
#include "qxapi/Backend/Common/Util.h"

namespace Quarrix {
namespace {

constexpr size_t MAX_TEXT_SIZE = sizeof "2023-11-14 22:13:20.123456";
constexpr int TM_YEAR_BASE = 1900;

/// Makes a zone the process's local one for as long as it lives.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* previous = std::getenv("TZ")) {
            _previous = previous;
        }
        switchTo(zone);
    }
    ~ScopedTimeZone() { switchTo(_previous ? _previous->c_str() : nullptr); }

    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    static void switchTo(const char* zone) {
        if (zone != nullptr) {
            ::setenv("TZ", zone, 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

    std::optional<std::string> _previous;
};

tm localFields(Timestamp_t t) {
    const time_t seconds = t / TimeUtil::ONE_SEC;
    tm fields{};
    ::localtime_r(&seconds, &fields);
    return fields;
}

tm fieldsInZone(Timestamp_t t, const char* zone) {
    const ScopedTimeZone scope(zone);
    return localFields(t);
}

Timestamp_t unshiftedNow() {
    const Timestamp_t fixed = TimeUtil::getOverrideTime();
    return fixed != 0 ? fixed : TimeUtil::readClock(CLOCK_REALTIME);
}

Timestamp_t startOfDay(Timestamp_t t) {
    return t - t % TimeUtil::ONE_DAY;
}

Timestamp_t timeOfDay(int hours, int minutes, int seconds) {
    return hours * TimeUtil::ONE_HOUR + minutes * TimeUtil::ONE_MIN + seconds * TimeUtil::ONE_SEC;
}

Timestamp_t sumOrZero(Timestamp_t a, Timestamp_t b) {
    Timestamp_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? 0 : sum;
}

/// Nothing if a Timestamp_t cannot hold that day.
std::optional<Timestamp_t> midnight(int year, int month, int day) {
    tm fields{};
    fields.tm_year = year - TM_YEAR_BASE;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    Timestamp_t t = 0;
    if (__builtin_mul_overflow(::timegm(&fields), TimeUtil::ONE_SEC, &t)) {
        return std::nullopt;
    }
    return t;
}

bool reaches(const char* text, size_t length) {
    return text != nullptr && ::strnlen(text, length) == length;
}

int readField(const char* text, int column, int width) {
    return Util::atoi(text + column, text + column + width - 1);
}

template <int WIDTH>
void writeField(FastOStream& os, Timestamp_t value) {
    char digits[WIDTH];
    Util::ltoa_fixed(value, digits, WIDTH, 10, '0');
    os.write(digits, WIDTH);
}

/// A date or a time of day. A NUL stands for no separator.
template <int FIRST_WIDTH>
void writeThreeFields(FastOStream& os, int first, int second, int third, char separator) {
    writeField<FIRST_WIDTH>(os, first);
    for (const int value : {second, third}) {
        if (separator != '\0') {
            os << separator;
        }
        writeField<2>(os, value);
    }
}

void writeDate(FastOStream& os, const tm& fields, char separator) {
    writeThreeFields<4>(os, fields.tm_year + TM_YEAR_BASE, fields.tm_mon + 1, fields.tm_mday, separator);
}

void writeTime(FastOStream& os, const tm& fields, char separator) {
    writeThreeFields<2>(os, fields.tm_hour, fields.tm_min, fields.tm_sec, separator);
}

}  // namespace

std::atomic<Timestamp_t> TimeUtil::overrideSystemTime{0};
std::atomic<Timestamp_t> TimeUtil::dateOffsetDbg_ns{0};

Timestamp_t TimeUtil::gettimeofday() {
    if (const Timestamp_t fixed = getOverrideTime(); fixed != 0) {
        return fixed;
    }
    timeval reading{};
    ::gettimeofday(&reading, nullptr);
    return convertFrom(reading) + debugOffset();
}

void TimeUtil::nowDate(Timestamp_t& timestamp, Timestamp_t& date, bool firstDayOfWeek) {
    constexpr int WEEKDAY_OF_EPOCH = 4;  // a Thursday
    const Timestamp_t t = unshiftedNow();
    const Timestamp_t daysBack = firstDayOfWeek ? (t / ONE_DAY + WEEKDAY_OF_EPOCH) % 7 : 0;
    timestamp = t;
    date = startOfDay(t) - daysBack * ONE_DAY + debugOffset();
}

Timestamp_t TimeUtil::getTimeTillLogout(bool /*today*/, int hh, int mm, int ss) {
    if (hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59) {
        return -1;
    }
    const tm there = fieldsInZone(unshiftedNow() + debugOffset(), "America/New_York");
    const Timestamp_t remaining = timeOfDay(hh - there.tm_hour, mm - there.tm_min, ss - there.tm_sec);
    return remaining < 0 ? remaining + ONE_DAY : remaining;
}

void TimeUtil::setTime(Timestamp_t& t, int hh, int mm, int ss, int ns) {
    t = startOfDay(t) + timeOfDay(hh, mm, ss) + ns;
}

void TimeUtil::setOverrideTime(Timestamp_t fakeTime) {
    overrideSystemTime = fakeTime;
    if (fakeTime != 0) {
        ::openlog(nullptr, LOG_PID, LOG_DAEMON);
        ::syslog(LOG_CRIT, "Overriding system time: value now %ld", fakeTime);
        ::closelog();
    }
}

void TimeUtil::nanosleep(Timestamp_t nanos) {
    timespec span{};
    convertTo(nanos, span);
    ::nanosleep(&span, nullptr);
}

void TimeUtil::convertTo(Timestamp_t t, boost::posix_time::time_duration& d) {
    d = boost::posix_time::milliseconds(t / ONE_MSEC);
}

void TimeUtil::toFIX(Timestamp_t t, FastOStream& os, bool dateOnly) {
    const tm fields = localFields(t);
    writeDate(os, fields, '\0');
    if (!dateOnly) {
        writeTime(os << '-', fields, ':');
        writeField<3>(os << '.', t % ONE_SEC / ONE_MSEC);
    }
}

void TimeUtil::toFIX(Timestamp_t t, std::ostream& os, bool dateOnly) {
    StaticOStream<32> text;
    toFIX(t, text, dateOnly);
    os << text.ends();
}

Timestamp_t TimeUtil::parseTimestampString(const char* p, bool dateOnly) {
    if (!reaches(p, 10)) {
        return 0;
    }
    const auto day = midnight(readField(p, 0, 4), readField(p, 5, 2), readField(p, 8, 2));
    if (!day || dateOnly || !reaches(p, 19)) {
        return day.value_or(0);
    }
    const bool hasFraction = p[19] != '\0' && p[20] >= '0' && p[20] <= '9';
    const Timestamp_t fraction = hasFraction ? Util::atoin(p + 20, 9) : 0;
    return sumOrZero(*day,
                     timeOfDay(readField(p, 11, 2), readField(p, 14, 2), readField(p, 17, 2)) + fraction);
}

Timestamp_t TimeUtil::parseYYYYMMDD(const char* p) {
    if (!reaches(p, 8)) {
        return 0;
    }
    const int year = readField(p, 0, 4);
    const int month = readField(p, 4, 2);
    return year < TM_YEAR_BASE || month == 0 ? 0 : midnight(year, month, readField(p, 6, 2)).value_or(0);
}

Timestamp_t TimeUtil::parseHH_MM_SSsss(const char* p) {
    if (!reaches(p, 7)) {
        return 0;
    }
    // Seconds scaled by 10^9 are nanoseconds. The limits stand for a number that was too large.
    const Timestamp_t seconds = Util::parseDecimal(p + 6);
    if (seconds == INT64_MAX || seconds == INT64_MIN) {
        return 0;
    }
    return sumOrZero(timeOfDay(readField(p, 0, 2), readField(p, 3, 2), 0), seconds);
}

Timestamp_t TimeUtil::parseFIX(const std::string& dt) {
    return dt.size() <= 16 ? 0 : sumOrZero(parseYYYYMMDD(dt.c_str()), parseHH_MM_SSsss(dt.c_str() + 9));
}

int TimeUtil::formatString(Timestamp_t t, char* buffer, size_t maxsz, bool date, bool millis, char timesep,
                           char dateTimeSep, char milliSep, bool time) {
    if (buffer == nullptr) {
        return 0;
    }
    const tm fields = localFields(t);
    FastOStream os(buffer, buffer + std::min(maxsz, MAX_TEXT_SIZE));
    if (date) {
        writeDate(os, fields, '-');
    }
    if (time) {
        writeTime(os << dateTimeSep, fields, timesep);
    }
    if (millis) {
        writeField<6>(os << milliSep, t % ONE_SEC / ONE_USEC);
    }
    os.ends();
    return static_cast<int>(os.size());
}

int TimeUtil::formatPQTimestamp(Timestamp_t ts, char* buffer, size_t maxsz) {
    return formatString(ts, buffer, maxsz, true, true, ':', ' ', '.', true);
}

int TimeUtil::formatPQDate(Timestamp_t ts, char* buffer, size_t maxsz) {
    return formatString(ts, buffer, maxsz, true, false, ':', ' ', '.', false);
}

void TimeUtil::dumpString(Timestamp_t t, FastOStream& fos) {
    char text[MAX_TEXT_SIZE];
    formatPQTimestamp(t, text, sizeof text);
    fos << text;
}

std::string TimeUtil::toString(Timestamp_t t) {
    char text[MAX_TEXT_SIZE];
    formatPQTimestamp(t, text, sizeof text);
    return text;
}

Timestamp_t TimeUtil::tzDiff(const char* from, const char* to) {
    if (from == nullptr || to == nullptr) {
        return 0;
    }
    static const Timestamp_t instant = now();
    return (fieldsInZone(instant, to).tm_gmtoff - fieldsInZone(instant, from).tm_gmtoff) * ONE_SEC;
}

}  // namespace Quarrix

std::ostream& operator<<(std::ostream& os, const timeval& tv) {
    using Quarrix::TimeUtil;
    char text[Quarrix::MAX_TEXT_SIZE];
    TimeUtil::formatString(TimeUtil::convertFrom(tv), text, sizeof text, true, true, ':', '.', ',', true);
    return os << text;
}
