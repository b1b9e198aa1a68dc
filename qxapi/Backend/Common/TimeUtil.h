#pragma once

#include <sys/time.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <string>

#include "qxapi/Backend/Common/Assert.h"

namespace boost::posix_time {
class time_duration;
}

namespace QXAPI {
using Timestamp_t = int64_t;
}

namespace Quarrix {

class FastOStream;

/// Nanoseconds since 1970-01-01 00:00:00 UTC, without leap seconds; also a span of nanoseconds.
using Timestamp_t = int64_t;

/// The library's clock, and time stamps to and from text.
///
/// The formatters write local time, which is UTC once CommonInit has run, and are meant for times from the
/// epoch on. The parsers and the calendar operations always work in UTC. Any thread may call any operation,
/// but see getTimeTillLogout() and tzDiff().
class TimeUtil {
public:
    TimeUtil() = delete;

    static constexpr Timestamp_t ZERO = 0;
    static constexpr Timestamp_t ONE_DAY = 86'400'000'000'000;
    static constexpr Timestamp_t ONE_HOUR = 3'600'000'000'000;
    static constexpr Timestamp_t ONE_MIN = 60'000'000'000;
    static constexpr Timestamp_t ONE_SEC = 1'000'000'000;
    static constexpr Timestamp_t ONE_MSEC = 1'000'000;
    static constexpr Timestamp_t ONE_USEC = 1'000;
    static constexpr Timestamp_t ONE_NSEC = 1;
    static constexpr Timestamp_t HALF_SEC = 500'000'000;
    static constexpr Timestamp_t FIFTY_MS = 50'000'000;

    /// While it is not 0 the clock stands still at this time. Set it with setOverrideTime().
    static std::atomic<Timestamp_t> overrideSystemTime;

    /// Shifts the real clock, for debugging. A host program assigns it directly.
    static std::atomic<Timestamp_t> dateOffsetDbg_ns;

    /// The override if there is one, else the real-time clock plus the debug offset.
    static Timestamp_t now() {
        const Timestamp_t fixed = getOverrideTime();
        return QX_UNLIKELY(fixed != 0) ? fixed : readClock(CLOCK_REALTIME) + debugOffset();
    }

    /// As now(), from the clock that counts microseconds.
    static Timestamp_t gettimeofday();

    /// One of the system's clocks as it is: neither the override nor the debug offset applies.
    static Timestamp_t readClock(clockid_t clock) {
        timespec reading;
        ::clock_gettime(clock, &reading);
        return convertFrom(reading);
    }

    /// Gives the current time, without the debug offset, and the start of its day (or of the Sunday that
    /// begins its week), with it.
    static void nowDate(Timestamp_t& timestamp, Timestamp_t& date, bool firstDayOfWeek);

    /// The time, in whole seconds, until clocks in New York next show hh:mm:ss, if daylight saving does not
    /// change before. `today` has no effect.
    /// It switches TZ for a moment: no other thread may use the environment or local time meanwhile.
    /// @return -1 if a field is out of range.
    static Timestamp_t getTimeTillLogout(bool today, int hh, int mm, int ss);

    /// Replaces the time of day of `t`. A field that is out of range carries into the next.
    static void setTime(Timestamp_t& t, int hh, int mm, int ss, int ns);

    /// Stops the clock at `fakeTime` and says so in the system log; 0 lets it run again.
    static void setOverrideTime(Timestamp_t fakeTime);
    static Timestamp_t getOverrideTime() { return overrideSystemTime.load(std::memory_order_relaxed); }

    /// Sleeps once; a signal ends the sleep early.
    static void nanosleep(Timestamp_t nanos);

    static Timestamp_t convertFrom(const timeval& tv) { return tv.tv_sec * ONE_SEC + tv.tv_usec * ONE_USEC; }
    static Timestamp_t convertFrom(const timespec& ts) { return ts.tv_sec * ONE_SEC + ts.tv_nsec; }
    static void convertTo(Timestamp_t t, timeval& tv) { tv = {t / ONE_SEC, t % ONE_SEC / ONE_USEC}; }
    static void convertTo(Timestamp_t t, timespec& ts) { ts = {t / ONE_SEC, t % ONE_SEC}; }

    /// Keeps whole milliseconds only.
    static void convertTo(Timestamp_t t, boost::posix_time::time_duration& d);

    /// Appends "20231114-22:13:20.123", or the date alone.
    static void toFIX(Timestamp_t t, FastOStream& os, bool dateOnly);
    static void toFIX(Timestamp_t t, std::ostream& os, bool dateOnly);

    // The parsers read fixed columns and take any separators. They give 0 for a text that is null or too
    // short, and for a time that a Timestamp_t cannot hold. Of a fraction, the first nine digits count.

    /// Reads "2023-11-14 22:13:20.123456789". The fraction, or the whole time of day, may be missing.
    static Timestamp_t parseTimestampString(const char* p, bool dateOnly);

    /// Reads "20231114". A year before 1900 or the month 00 gives 0; other excess carries over.
    static Timestamp_t parseYYYYMMDD(const char* p);

    /// Reads "22:13:20.123" as the time since midnight. The fraction may be missing.
    static Timestamp_t parseHH_MM_SSsss(const char* p);

    /// Reads "20231114-22:13:20.123". If parseYYYYMMDD() refuses the date, the time of day is all that is
    /// left.
    static Timestamp_t parseFIX(const std::string& dt);

    /// Writes the chosen pieces of "2023-11-14 22:13:20.123456" and a NUL, cut to `maxsz`; 27 bytes hold it
    /// all.
    /// @param millis adds `milliSep` and six digits: microseconds, in spite of the name.
    /// @param timesep stands between hours, minutes and seconds, unless it is NUL.
    /// @param dateTimeSep stands before the time, even when there is no date.
    /// @return the number of bytes written, the NUL included; 0 without a buffer or room.
    static int formatString(Timestamp_t t, char* buffer, size_t maxsz, bool date, bool millis, char timesep,
                            char dateTimeSep, char milliSep, bool time);

    /// formatString() for the database forms "2023-11-14 22:13:20.123456" and "2023-11-14".
    static int formatPQTimestamp(Timestamp_t ts, char* buffer, size_t maxsz);
    static int formatPQDate(Timestamp_t ts, char* buffer, size_t maxsz);

    /// The text of formatPQTimestamp(), without the NUL.
    static void dumpString(Timestamp_t t, FastOStream& fos);
    static std::string toString(Timestamp_t t);

    /// The UTC offset of the zone `to` minus that of the zone `from`, at the moment of the process's first
    /// call. It switches TZ as getTimeTillLogout() does.
    /// @return 0 if a name is null.
    static Timestamp_t tzDiff(const char* from, const char* to);

private:
    static Timestamp_t debugOffset() { return dateOffsetDbg_ns.load(std::memory_order_relaxed); }
};

}  // namespace Quarrix

/// Writes the form of the log lines, "2023-11-14.22:13:20,123456".
std::ostream& operator<<(std::ostream& os, const timeval& tv);
