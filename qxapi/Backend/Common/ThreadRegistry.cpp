#include "qxapi/Backend/Common/ThreadRegistry.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include <boost/thread/mutex.hpp>

#include "qxapi/Backend/Common/Immortal.h"
#include "qxapi/Backend/Common/TableFormatter.h"
#include "qxapi/Backend/Common/TimeUtil.h"

namespace Quarrix {
namespace {

using TaskList = std::deque<std::string>;

struct ThreadInfo {
    /// False while only registerTask() has mentioned the name.
    bool hasRegistered() const { return lwp != 0; }

    pid_t lwp = 0;
    pthread_t tid = 0;
    TaskList tasks;
    bool active = false;
    std::optional<rusage> ru;
    std::string lastUpdate;
};

using MapThreadInfo = std::map<std::string, ThreadInfo>;
using TaskTopicMap = std::map<std::string, std::string>;

struct State {
    const std::string unknownName = "N/A";

    boost::mutex registryMutex;  // guards the three members below; innermost
    MapThreadInfo registry;
    TaskTopicMap topicRegistry;
    std::set<std::string> namesHandedOut;  // never emptied: the log's writer may hold one across a finalize()
};

State& state() {
    static Immortal<State> instance;
    return *instance;
}

/// Calls `change` under the lock with the record of `name`, if there is one.
template <typename Change>
void changeThread(const std::string& name, Change change) {
    const std::lock_guard lock(state().registryMutex);
    if (const auto found = state().registry.find(name); found != state().registry.end()) {
        change(found->second);
    }
}

int64_t microseconds(const timeval& tv) {
    return TimeUtil::convertFrom(tv) / TimeUtil::ONE_USEC;
}

void dumpThread(TableFormatter& fmtr, size_t row, const std::string& name, const ThreadInfo& thread) {
    fmtr.setCell(row, 0, name);
    fmtr.setCell(row, 1, thread.lwp);
    fmtr.setCell(row, 2, static_cast<uint32_t>(thread.tid));
    fmtr.setCell(row, 4, thread.lastUpdate);

    const rusage ru = thread.ru.value_or(rusage{});
    size_t column = 5;
    for (const int64_t figure : {microseconds(ru.ru_utime), microseconds(ru.ru_stime), ru.ru_minflt,
                                 ru.ru_majflt, ru.ru_nvcsw, ru.ru_nivcsw}) {
        fmtr.setCell(row, column++, thread.ru ? figure : -1);
    }
}

[[noreturn]] void pauseAndAbort() {
    ::sleep(1);
    std::abort();
}

}  // namespace

void ThreadRegistry::initialize() {}

void ThreadRegistry::finalize() {
    const std::lock_guard lock(state().registryMutex);
    state().registry.clear();
    state().topicRegistry.clear();
}

void ThreadRegistry::registerThread(const std::string& name) {
    const std::lock_guard lock(state().registryMutex);
    ThreadInfo& thread = state().registry[name];
    thread.lwp = ::gettid();
    thread.tid = ::pthread_self();
    thread.active = true;
    thread.ru.reset();
    thread.lastUpdate = "NA";
}

void ThreadRegistry::unregisterThread(const std::string& name) {
    changeThread(name, [](ThreadInfo& thread) { thread.active = false; });
}

void ThreadRegistry::registerTask(const std::string& threadname, const std::string& taskname) {
    const std::lock_guard lock(state().registryMutex);
    state().registry[threadname].tasks.push_back(taskname);
}

void ThreadRegistry::unregisterTask(const std::string& threadname, const std::string& taskname) {
    changeThread(threadname, [&](ThreadInfo& thread) {
        const auto task = std::find(thread.tasks.begin(), thread.tasks.end(), taskname);
        if (task != thread.tasks.end()) {
            thread.tasks.erase(task);
        }
    });
}

void ThreadRegistry::registerQueue(const std::string& topic, const std::string& taskname) {
    const std::lock_guard lock(state().registryMutex);
    state().topicRegistry.emplace(taskname, topic);
}

const std::string& ThreadRegistry::getName(pthread_t tid) {
    const std::lock_guard lock(state().registryMutex);
    for (const auto& [name, thread] : state().registry) {
        if (thread.hasRegistered() && ::pthread_equal(thread.tid, tid) != 0) {
            return *state().namesHandedOut.insert(name).first;
        }
    }
    return state().unknownName;
}

int ThreadRegistry::setAffinity(const cpu_set_t& cpus) {
    return ::sched_setaffinity(::gettid(), sizeof cpus, &cpus);
}

int ThreadRegistry::setPriority(int prio) {
    return ::setpriority(PRIO_PROCESS, 0, -prio);
}

void ThreadRegistry::updateThreadStats(const std::string& name) {
    rusage usage{};
    if (::getrusage(RUSAGE_THREAD, &usage) != 0) {
        return;
    }
    char time[32];
    TimeUtil::formatString(TimeUtil::now(), time, sizeof time, true, false, ':', '.', ',', true);
    changeThread(name, [&](ThreadInfo& thread) {
        thread.ru = usage;
        thread.lastUpdate = time;
    });
}

std::string ThreadRegistry::dumpDebug(TableFormatter& fmtr) {
    size_t column = 0;
    for (const char* title : {"name", "lwp", "tid", "core", "updateTime", "utime", "stime", "minflt",
                              "majflt", "nvcsw", "nivcsw"}) {
        fmtr.setHeader(column++, title);
    }

    const std::lock_guard lock(state().registryMutex);
    size_t row = 0;
    for (const auto& [name, thread] : state().registry) {
        dumpThread(fmtr, row++, name, thread);
    }
    return "Threads";
}

void ThreadRegistry::installTerminationHandler() {
    std::set_terminate(pauseAndAbort);
}

}  // namespace Quarrix
