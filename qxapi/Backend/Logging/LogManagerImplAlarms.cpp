#include <syslog.h>

#include <iterator>

#include "qxapi/Backend/Common/FastOStream.h"
#include "qxapi/Backend/Logging/LogManagerImpl.h"

namespace Quarrix {
namespace {

constexpr size_t LOG_MESSAGE_BUFFER_SIZE = 1024;

/// An alarm is raised when the queue grows to `high`, and cleared only when it has shrunk to `low`.
struct Alarm {
    int low;
    int high;
    const char* tag;
    const char* raised;
    const char* cleared;
};

constexpr Alarm ALARMS[] = {
    {300, 1000, "[WARN ]", "WARNING: Logger queue reached WARN", "WARNING: Logger crossed WARN low"},
    {1000, 5000, "[CRIT ]", "ERROR: Logger queue reached CRITICAL",
     "ERROR: Logger queue crossed CRITICAL low"},
    {5000, 10000, "[CRIT ]", "CRITICAL: Logger queue reached MAX", "CRITICAL: Logger queue crossed MAX low"},
};

/// The number of alarms that stand. Each writer thread takes it over from the one before.
size_t thresholdrange = 0;

}  // namespace

void LogManagerImpl::checkThresholds() {
    const int size = _logq.size();
    const bool raise = thresholdrange < std::size(ALARMS) && size >= ALARMS[thresholdrange].high;
    const bool clear = thresholdrange > 0 && size <= ALARMS[thresholdrange - 1].low;
    if (QX_LIKELY(!raise && !clear)) {
        return;
    }
    const Alarm& alarm = ALARMS[raise ? thresholdrange++ : --thresholdrange];

    // The profile is cut short rather than the alarm, whose newline the next line of the text log relies on.
    const std::string_view profile = std::string_view(_profile).substr(0, LOG_MESSAGE_BUFFER_SIZE / 2);
    StaticOStream<LOG_MESSAGE_BUFFER_SIZE> text;
    text << alarm.tag << " (" << profile << ") Logger " << (raise ? alarm.raised : alarm.cleared)
         << " threshold " << alarm.high << ", Max Elapsed write time " << _binlog.takeMaxWriteTime() << '\n';
    _asciilog.write(text.begin(), static_cast<int>(text.size()));

    StaticOStream<32> time;
    writeTime(time, TimeUtil::now(), false);
    ::syslog(LOG_LOCAL6 | LOG_WARNING, "%s %s", time.ends(), text.ends());
}

}  // namespace Quarrix
