#pragma once

namespace Quarrix {

struct LogEntry;

/// Work of the host program's that runs on the log writer's thread, in order with the log lines.
/// An entry whose `lineno` is LogEntry::ASYNC_COMMAND goes to the processor of that key, and to no log.
class AsyncProcessor {
public:
    virtual ~AsyncProcessor() = default;

    /// The entry is lent for the call. An exception is logged, and the writer goes on.
    virtual void process(LogEntry* entry) = 0;

    /// Sets, replaces or (with null) removes the processor of `cmd`, which stays the caller's. Call it while
    /// no writer thread runs.
    static void registerProcessor(int cmd, AsyncProcessor* prc);

    /// @return null if `cmd` has no processor.
    static AsyncProcessor* find(int cmd);
};

}  // namespace Quarrix
