/*
 * Checks the records that a registry keeps of threads by name: finding a thread's name, the debug
 * table with its processor times, and the calls that schedule a thread or handle termination. The
 * registry is static, so the fixture empties it after each of its tests. Work that would change
 * the main thread's scheduling runs in a thread of its own, and the termination handler is tried
 * in a child process.
 */
#include "qxapi/Backend/Common/ThreadRegistry.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <thread>

#include <gmock/gmock.h>

#include "qxapi/Backend/Common/TimeUtil.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TableRows.h"

namespace Quarrix {
namespace {

using testing::ElementsAre;
using Testing::tableRows;

// Both the records and the clock override outlive a test, and the first lookup in a later one
// expects "N/A".
class ThreadRegistryTest : public testing::Test {
    void TearDown() override {
        ThreadRegistry::finalize();
        TimeUtil::setOverrideTime(0);
    }
};

std::string ownName() {
    return ThreadRegistry::getName(pthread_self());
}

TEST_F(ThreadRegistryTest, KnowsAThreadByItsFirstNameUntilFinalized) {
    EXPECT_EQ(ownName(), "N/A");
    ThreadRegistry::registerThread("beta");
    // The second name wins although "beta" was registered earlier: in byte order 'Z' (90) comes
    // before 'b' (98). Unregistering leaves the name in place.
    ThreadRegistry::registerThread("Zeta");
    ThreadRegistry::unregisterThread("Zeta");
    EXPECT_EQ(ownName(), "Zeta");

    std::thread([] {
        // Another thread takes over the record "Zeta", which leaves the main thread with "beta".
        ThreadRegistry::registerThread("Zeta");
        EXPECT_EQ(ownName(), "Zeta");
    }).join();
    // A reference, not a copy: the name must stay readable after finalize() has dropped the
    // records.
    const std::string& held = ThreadRegistry::getName(pthread_self());

    ThreadRegistry::finalize();
    EXPECT_EQ(ownName(), "N/A");
    EXPECT_EQ(held, "beta");
}

TEST_F(ThreadRegistryTest, OnlyATaskCreatesARecordAheadOfItsThread) {
    ThreadRegistry::unregisterThread("a");
    ThreadRegistry::unregisterTask("b", "task");
    ThreadRegistry::updateThreadStats("c");
    ThreadRegistry::registerTask("d", "task");
    ThreadRegistry::unregisterTask("d", "another");

    EXPECT_EQ(ownName(), "N/A");
    // The record "d" shows thread id 0 because no thread has claimed it yet. Looking up thread 0
    // must not find it.
    EXPECT_EQ(ThreadRegistry::getName(0), "N/A");
    EXPECT_THAT(tableRows(ThreadRegistry::dumpDebug),
                ElementsAre(ElementsAre("name", "lwp", "tid", "core", "updateTime", "utime", "stime",
                                        "minflt", "majflt", "nvcsw", "nivcsw"),
                            ElementsAre("d", "0", "0", "", "", "-1", "-1", "-1", "-1", "-1", "-1")));
}

TEST_F(ThreadRegistryTest, ShowsProcessorTimeInMicrosecondsWithItsWholeSeconds) {
    // The update time is shown in local time, so the zone is pinned for the text expected below.
    const Testing::ScopedEnvironment zone("TZ", "UTC");
    const auto used = [] { return TimeUtil::readClock(CLOCK_THREAD_CPUTIME_ID) / TimeUtil::ONE_USEC; };
    ThreadRegistry::registerThread("worker");
    // Burns processor time until user or system time reaches a full second. With less, a result
    // that dropped the seconds and kept the microseconds would pass unnoticed.
    for (rusage usage{}; usage.ru_utime.tv_sec == 0 && usage.ru_stime.tv_sec == 0;) {
        ASSERT_EQ(getrusage(RUSAGE_THREAD, &usage), 0);
    }
    TimeUtil::overrideSystemTime = 1'700'000'000 * TimeUtil::ONE_SEC;
    ThreadRegistry::updateThreadStats("worker");

    const Testing::TableRow row = tableRows(ThreadRegistry::dumpDebug).at(1);
    EXPECT_EQ(row[4], "2023-11-14.22:13:20");
    // The upper bound is read after the statistics were taken, and a thread's processor time never
    // falls, so the sum cannot exceed it.
    EXPECT_THAT(std::stol(row[5]) + std::stol(row[6]),
                testing::AllOf(testing::Ge(1'000'000), testing::Le(used())));
    EXPECT_GT(std::stol(row[7]), 0);

    // Registering the same name again discards the old figures: the counters return to -1 and the
    // time to "NA".
    ThreadRegistry::registerThread("worker");
    EXPECT_THAT(tableRows(ThreadRegistry::dumpDebug).at(1),
                ElementsAre("worker", std::to_string(gettid()), std::to_string(pthread_self() & 0xFFFFFFFF),
                            "", "NA", "-1", "-1", "-1", "-1", "-1", "-1"));
}

TEST_F(ThreadRegistryTest, SchedulesTheCallingThreadAlone) {
    const int niceBefore = getpriority(PRIO_PROCESS, 0);
    // On Linux, affinity and nice value belong to a single thread. An ordinary user may not lower
    // a nice value again, so the change is made in a thread that ends here.
    std::thread([] {
        cpu_set_t wanted{};
        EXPECT_EQ(ThreadRegistry::setAffinity(wanted), -1);
        // The processor that runs the thread right now is one it may use, whatever limits the
        // machine sets.
        CPU_SET(sched_getcpu(), &wanted);
        EXPECT_EQ(ThreadRegistry::setAffinity(wanted), 0);
        cpu_set_t actual{};
        sched_getaffinity(0, sizeof actual, &actual);
        EXPECT_TRUE(CPU_EQUAL(&actual, &wanted));

        // The sign is turned round: priority -19 becomes nice value 19, a direction that needs no
        // privileges.
        EXPECT_EQ(ThreadRegistry::setPriority(-19), 0);
        EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 19);
    }).join();
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), niceBefore);
}

TEST(ThreadRegistryDeathTest, TheTerminationHandlerReplacesTheOneBefore) {
    const auto terminate = [] {
        // Should this handler stay in force, the child would exit with 0 instead of dying by
        // SIGABRT.
        std::set_terminate([] { _exit(0); });
        ThreadRegistry::installTerminationHandler();
        std::terminate();
    };
    EXPECT_EXIT(terminate(), testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
}  // namespace Quarrix
