/*
 * Checks what CommonInit does to the process: it moves the time zone to UTC, acts only on the
 * outermost pair of nested calls, and leaves services usable during exit. Thread names, call sites
 * and timers serve as witnesses, since the last finalize() drops them.
 */
#include "qxapi/Backend/Common/CommonInit.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "qxapi/Backend/Common/CallSites.h"
#include "qxapi/Backend/Common/Stats.h"
#include "qxapi/Backend/Common/ThreadRegistry.h"
#include "tests/support/ScopedEnvironment.h"

namespace Quarrix {
namespace {

TEST(CommonInit, MovesAHostThatHasUsedLocalTimeToUtc) {
    const Testing::ScopedEnvironment zone("TZ", "Asia/Tokyo");
    // A first conversion, nine hours ahead, so that a zone already in use has to give way below.
    ASSERT_EQ(TimeUtil::toString(0), "1970-01-01 09:00:00.000000");
    CommonInit::initialize();
    EXPECT_EQ(TimeUtil::toString(0), "1970-01-01 00:00:00.000000");
    CommonInit::finalize();
    EXPECT_STREQ(std::getenv("TZ"), "Universal");
}

TEST(CommonInit, ActsOnTheFirstStartAndTheLastStop) {
    const char* site = "a.cpp:1";
    // A stop without a start must not upset the count of the starts that follow.
    CommonInit::finalize();
    for (int cycle = 0; cycle < 2; ++cycle) {
        CommonInit::initialize();
        ThreadRegistry::registerThread("main");
        CallSiteTracker::registerSite(site);
        StatsMgr::instance()->getTimer("t").add(1);

        CommonInit::initialize();
        CommonInit::finalize();
        EXPECT_EQ(ThreadRegistry::getName(pthread_self()), "main");
        // The count goes on from 1, so the inner pair dropped nothing. The second cycle expects 2
        // again, so the outer finalize() did.
        EXPECT_EQ(CallSiteTracker::registerSite(site).calls, 2);
        EXPECT_EQ(StatsMgr::instance()->getTimer("t").nbSamples(), 1);

        CommonInit::finalize();
        EXPECT_EQ(ThreadRegistry::getName(pthread_self()), "N/A");
        EXPECT_EQ(StatsMgr::instance(), nullptr);
    }
}

TEST(CommonInitDeathTest, TheServicesOutliveStaticObjects) {
    const auto run = [] {
        // Registered before their first use, so it runs after whatever they leave for the exit to do.
        std::atexit([] {
            // A failed gtest expectation would leave the child's exit code at 0, so these checks
            // use QX_ASSERT.
            QX_ASSERT(ThreadRegistry::getName(pthread_self()) == "a thread that is still at work");
            QX_ASSERT(CallSiteTracker::registerSite(__FILE__).calls > 0);
        });
        ThreadRegistry::registerThread("a thread that is still at work");
        CallSiteTracker::registerSite(__FILE__);
        std::exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Quarrix
