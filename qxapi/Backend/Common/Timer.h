#pragma once

#include <ctime>

#include "qxapi/Backend/Common/TimeUtil.h"

namespace Quarrix {

/// A stopwatch in nanoseconds that adds up its runs. Neither a change of the system's time nor the override
/// of TimeUtil affects it. One thread at a time may use a timer.
class Timer {
public:
    static constexpr clockid_t RELCLOCK = CLOCK_MONOTONIC;

    /// Stopped, at zero.
    constexpr Timer() = default;
    explicit Timer(bool startNow) : _ts1(startNow ? now() : STOPPED) {}

    bool isActive() const { return _ts1 != STOPPED; }

    /// Stops it and returns it to zero.
    void reset() { *this = Timer(); }

    /// Begins a run, unless one is under way.
    void start() {
        if (!isActive()) {
            _ts1 = now();
        }
    }

    /// Ends the run, if there is one, and returns the total.
    Timestamp_t stop() {
        _cum = get();
        _ts1 = STOPPED;
        return _cum;
    }

    /// The total, the run that is under way included.
    Timestamp_t get() const { return isActive() ? _cum + (now() - _ts1) : _cum; }

    /// The resolution of a clock, or -1 if there is no such clock.
    static Timestamp_t getres(clockid_t clock);

    /// The reading of RELCLOCK, which counts from an arbitrary start.
    static Timestamp_t now() { return TimeUtil::readClock(RELCLOCK); }

    /// The system's time of day, to the microsecond.
    static Timestamp_t gettimeofday();

    /// @return false if a signal ended the sleep early, or `nanos` is negative.
    static bool sleep(Timestamp_t nanos);

private:
    static constexpr Timestamp_t STOPPED = 0;

    Timestamp_t _ts1 = STOPPED;  // when the run began
    Timestamp_t _cum = 0;        // the finished runs
};

}  // namespace Quarrix
