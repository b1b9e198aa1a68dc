#pragma once

#include <pthread.h>
#include <sched.h>

#include <string>

namespace Quarrix {

class TableFormatter;

/// The names of the process's threads, for log lines and the debug table.
///
/// Any thread may call any operation at any time, before main() and after it too. An operation on a name or a
/// task that is not known changes nothing.
class ThreadRegistry {
public:
    ThreadRegistry() = delete;

    /// There is nothing to set up: the registry is always ready.
    static void initialize();

    /// Forgets every thread, task and queue.
    static void finalize();

    /// Gives the calling thread this name. If another thread had it, the tasks stay and the statistics start
    /// again.
    static void registerThread(const std::string& name);

    /// Marks the thread as ended. Its name stays known, for the log entries that it has left behind.
    static void unregisterThread(const std::string& name);

    /// Adds a task to a thread, which may register later. The same task may be added more than once.
    static void registerTask(const std::string& threadname, const std::string& taskname);

    /// Undoes one registerTask().
    static void unregisterTask(const std::string& threadname, const std::string& taskname);

    /// Notes the topic of a task's queue. The first topic of a task stays.
    static void registerQueue(const std::string& topic, const std::string& taskname);

    /// The thread's name (of several, the first in byte order), or "N/A". It walks all threads, so keep
    /// the answer; the reference stays good, even after finalize().
    static const std::string& getName(pthread_t tid);

    /// Binds the calling thread to `cpus`.
    /// @return 0, or -1 with errno set.
    static int setAffinity(const cpu_set_t& cpus);

    /// Sets the nice value of the calling thread to -`prio`.
    /// @return 0, or -1 with errno set.
    static int setPriority(int prio);

    /// Stores the resource usage of the calling thread under `name`, which should be its own.
    static void updateThreadStats(const std::string& name);

    /// Fills `fmtr` with one row for each name. Processor times are in microseconds; every figure is -1 until
    /// updateThreadStats(). "tid" shows the low 32 bits of the identifier.
    /// @return the table's title.
    static std::string dumpDebug(TableFormatter& fmtr);

    /// Makes std::terminate() wait for a second, in which other threads can write out their logs, and then
    /// abort.
    static void installTerminationHandler();
};

}  // namespace Quarrix
