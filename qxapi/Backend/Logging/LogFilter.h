#pragma once

#include <atomic>

#include "qxapi/Backend/LockFree/CacheLine.h"
#include "qxapi/generated/QXProtocol/LogLevel.h"

namespace Quarrix {

/// A level and a switch that decide which lines a logger, or the console, takes.
///
/// All filters together keep one process-wide limit up to date, so that a line which nobody takes costs a
/// single comparison. Any thread may call any operation at any time. Switch a filter off before it dies.
class LogFilter {
public:
    /// Starts switched off.
    constexpr explicit LogFilter(LogLevel::Type level) : _level(level) {}

    static bool anyPasses(LogLevel::Type level) {
        return level <= _widestLimit.data.load(std::memory_order_relaxed);
    }
    bool passes(LogLevel::Type level) const { return level <= _limit.load(std::memory_order_relaxed); }

    LogLevel::Type getLevel() const { return _level; }
    void setLevel(LogLevel::Type level);

    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled);

private:
    static constexpr int NOTHING = -1;

    void updateLimits();

    static CacheLine<std::atomic<int>> _widestLimit;

    std::atomic<LogLevel::Type> _level;
    std::atomic<bool> _enabled{false};
    std::atomic<int> _limit{NOTHING};  // the most verbose level that passes
};

/// Decides which lines are echoed to standard error, whatever their loggers do. It starts off, at
/// LOGCRITICAL.
extern LogFilter gConsoleFilter;

/// One setting of gConsoleFilter, to be read and assigned as a variable of type T.
template <typename T, T (LogFilter::*get)() const, void (LogFilter::*set)(T)>
class ConsoleSetting {
public:
    ConsoleSetting() = default;
    ConsoleSetting(const ConsoleSetting&) = delete;

    operator T() const { return (gConsoleFilter.*get)(); }

    ConsoleSetting& operator=(T value) {
        (gConsoleFilter.*set)(value);
        return *this;
    }
};

inline ConsoleSetting<bool, &LogFilter::isEnabled, &LogFilter::setEnabled> gLogToConsole;
inline ConsoleSetting<LogLevel::Type, &LogFilter::getLevel, &LogFilter::setLevel> gLogToConsoleLevel;

}  // namespace Quarrix
