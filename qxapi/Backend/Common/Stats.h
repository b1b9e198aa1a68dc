#pragma once

#include <map>
#include <string>

#include <boost/thread/mutex.hpp>

#include "qxapi/Backend/Common/StatsAcc.h"
#include "qxapi/Backend/Common/Timer.h"

namespace Quarrix {

class TableFormatter;

/// The process's named accumulators of timings in nanoseconds. CommonInit creates and destroys the one
/// instance; in between, any thread may use it.
class StatsMgr {
public:
    /// Creates the instance, unless there is one.
    static void initialize();

    /// Destroys the instance, if there is one, with its accumulators. Nobody may be using them.
    static void finalize();

    /// Null before initialize() and after finalize().
    static StatsMgr* instance() { return _instance; }

    /// Does nothing: the clock needs no calibration.
    void calibrate() {}

    /// The accumulator of that name, which the first call creates. It lives until finalize().
    TimerStatsAcc& getTimer(const char* name);

    /// Fills `fmtr` with one row for each accumulator, by name, in microseconds.
    void dumpTimings(TableFormatter& fmtr);

private:
    using TimerMap = std::map<std::string, TimerStatsAcc, std::less<>>;

    StatsMgr() = default;

    static StatsMgr* _instance;

    boost::mutex _timersMutex;  // guards the map below, but not the accumulators in it; innermost
    TimerMap _timers;
};

/// Times a host program's path from an input to the outputs that it causes, and reports the result at process
/// exit as "ioPath": see StatsAccBase::registerOutstats(). One thread at a time may use it.
class IOPathStats {
public:
    IOPathStats() = delete;

    static void onInputStart() { _ioPathTimer = Timer(true); }

    /// Records the time since onInputStart(), unless that input has ended.
    static void onOutput();

    static void onInputEnd() { _ioPathTimer.reset(); }

private:
    static Timer _ioPathTimer;
};

}  // namespace Quarrix
