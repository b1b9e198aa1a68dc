#include "qxapi/Backend/Logging/LogFilter.h"

#include <algorithm>
#include <mutex>

#include "qxapi/Backend/Common/Immortal.h"

namespace Quarrix {
namespace {

Immortal<std::mutex> filtersMutex;      // guards the counts below and every change of a limit; innermost
int nbPassing[LogLevel::LOGDEBUG + 1];  // for each level, the filters that let it pass

}  // namespace

CacheLine<std::atomic<int>> LogFilter::_widestLimit{NOTHING};

LogFilter gConsoleFilter(LogLevel::LOGCRITICAL);

void LogFilter::setLevel(LogLevel::Type level) {
    _level = level;
    updateLimits();
}

void LogFilter::setEnabled(bool enabled) {
    _enabled = enabled;
    updateLimits();
}

void LogFilter::updateLimits() {
    const std::lock_guard lock(*filtersMutex);
    const int limit = _enabled ? std::max<int>(_level, NOTHING) : NOTHING;
    const int previous = _limit.exchange(limit);

    int widest = NOTHING;
    for (int level = 0; level <= LogLevel::LOGDEBUG; ++level) {
        nbPassing[level] += (level <= limit ? 1 : 0) - (level <= previous ? 1 : 0);
        widest = nbPassing[level] != 0 ? level : widest;
    }
    _widestLimit.data = widest;
}

}  // namespace Quarrix
