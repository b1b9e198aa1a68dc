#include "qxapi/Backend/Common/Stats.h"

#include <mutex>
#include <utility>

#include "qxapi/Backend/Common/Immortal.h"
#include "qxapi/Backend/Common/TableFormatter.h"

namespace Quarrix {
namespace {

TimerStatsAcc& ioPathStats() {
    static Immortal<TimerStatsAcc> stats("ioPath", "ns", 0, 100'000, 100, true);
    return *stats;
}

/// Reports in place of the accumulator's destructor, which never runs: a thread may still be feeding it at
/// exit.
const struct IOPathReporter {
    ~IOPathReporter() { ioPathStats().report(); }
} ioPathReporter;

void dumpTimer(TableFormatter& fmtr, size_t row, const TimerStatsAcc& timer) {
    fmtr.setCell(row, 0, timer.name());
    if (const long n = timer.nbSamples(); n != 0) {
        fmtr.setCell(row, 1, n);
        fmtr.setCell(row, 2, static_cast<float>(timer.min()) / 1000);
        fmtr.setCell(row, 3, timer.avg() / 1000);
        fmtr.setCell(row, 4, static_cast<float>(timer.max()) / 1000);
        fmtr.setCell(row, 5, timer.sd() / 1000);
    }
}

}  // namespace

std::atomic<std::ostream*> StatsAccBase::outstats{nullptr};
StatsMgr* StatsMgr::_instance = nullptr;
Timer IOPathStats::_ioPathTimer;

void StatsMgr::initialize() {
    if (_instance == nullptr) {
        _instance = new StatsMgr;
    }
}

void StatsMgr::finalize() {
    delete std::exchange(_instance, nullptr);
}

TimerStatsAcc& StatsMgr::getTimer(const char* name) {
    const std::lock_guard lock(_timersMutex);
    const auto known = _timers.find(name);
    return (known != _timers.end() ? known : _timers.try_emplace(name, name, "ns", false).first)->second;
}

void StatsMgr::dumpTimings(TableFormatter& fmtr) {
    fmtr.setPrecision(1);
    size_t column = 0;
    for (const char* title : {"name", "n", "min", "avg", "max", "sd"}) {
        fmtr.setHeader(column++, title);
    }

    const std::lock_guard lock(_timersMutex);
    size_t row = 0;
    for (const auto& entry : _timers) {
        dumpTimer(fmtr, row++, entry.second);
    }
}

void IOPathStats::onOutput() {
    if (_ioPathTimer.isActive()) {
        const Timestamp_t elapsed = _ioPathTimer.get();
        ioPathStats().add(elapsed);
    }
}

}  // namespace Quarrix
