#pragma once

#include <vector>

namespace Quarrix {

/// Tells a host program what happens to its logs; see LogManager::registerHandler().
class LogEventHandler {
public:
    /// One of the logs has moved on to a new file. Comes on the writer thread.
    static constexpr int EVENT_ROLLED = 0;

    /// Memory ran out and a line is lost. Comes on the thread that noticed, under the manager's lock.
    static constexpr int EVENT_BADALLOC = 1;

    virtual ~LogEventHandler() = default;

    /// It may log. It must not throw, and must not call getLog(), setLogLevel(), registerHandler() or
    /// configure().
    virtual void onLogEvent(int event) = 0;
};

using LogEventHandlers = std::vector<LogEventHandler*>;

}  // namespace Quarrix
