/*
 * Checks timers and what they report: the table of the global StatsMgr, deviations, histograms,
 * the text written on destruction, the runs of a Timer and the figures of IOPathStats. The fixture
 * starts a StatsMgr for each test and sends reports to its own stream. Its destructor stops the
 * manager while that stream is still registered, then withdraws the stream before it is destroyed.
 */
#include "qxapi/Backend/Common/Stats.h"

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>

#include "tests/support/TableRows.h"

namespace Quarrix {
namespace {

using testing::ElementsAre;

void feed(TimerStatsAcc& stats, std::initializer_list<long> samples) {
    for (const long sample : samples) {
        stats.add(sample);
    }
}

class StatsTest : public testing::Test {
protected:
    StatsTest() {
        StatsMgr::initialize();
        StatsAccBase::registerOutstats(&reports);
    }
    ~StatsTest() override {
        StatsMgr::finalize();
        StatsAccBase::registerOutstats(nullptr);
    }

    static TimerStatsAcc& timer(const char* name) { return StatsMgr::instance()->getTimer(name); }
    static auto timings() {
        return Testing::tableRows([](TableFormatter& table) { StatsMgr::instance()->dumpTimings(table); });
    }

    std::ostringstream reports;
};

TEST_F(StatsTest, ListsTimersByNameInMicroseconds) {
    feed(timer("send"), {1000, 4000});
    timer("idle");
    timer("send").add(2000);
    // Samples are in nanoseconds: 7000 / 3 = 2333 gives 2.3. The squared deviations are divided by
    // n, not n - 1, which gives 1.2. A timer without samples has blank cells.
    EXPECT_THAT(timings(), ElementsAre(ElementsAre("name", "n", "min", "avg", "max", "sd"),
                                       ElementsAre("idle", "", "", "", "", ""),
                                       ElementsAre("send", "3", "1.0", "2.3", "4.0", "1.2")));
    StatsMgr::finalize();
    EXPECT_EQ(reports.str(), "");
}

TEST_F(StatsTest, ListsATimerThatIsBeingFed) {
    std::thread feeder([] {
        for (int i = 0; i < 20'000; ++i) {
            timer("busy").add(3000);
        }
    });
    // Makes sure that the row exists, as the feeder may not have run yet.
    timer("busy");
    for (int i = 0; i < 200; ++i) {
        // Blank until the first sample arrives. All samples are 3000, so any other minimum would
        // be a half-finished update.
        EXPECT_THAT(timings().at(1).at(2), testing::AnyOf("", "3.0"));
    }
    feeder.join();
    EXPECT_EQ(timer("busy").nbSamples(), 20'000);
}

TEST_F(StatsTest, HasADeviationForLongSamples) {
    // The squares add up to 5.2e19, more than a signed 64-bit integer holds. Both samples lie 1e9
    // from their mean.
    feed(timer("slow"), {4 * TimeUtil::ONE_SEC, 6 * TimeUtil::ONE_SEC});
    EXPECT_DOUBLE_EQ(timer("slow").sd(), 1e9);

    // Rounding leaves the variance of equal samples a little on either side of zero.
    TimerStatsAcc steady("steady", "ns", false);
    EXPECT_EQ(steady.sd(), 0);
    for (int i = 0; i < 100; ++i) {
        steady.add(3'100'000'007);
        ASSERT_LT(steady.sd(), 1000);
    }
}

TEST_F(StatsTest, ReportsOnDestructionIfItHasSamples) {
    {
        const TimerStatsAcc empty("empty", "ns", true);
        TimerStatsAcc stats("wire", "ns", 100, 400, 3, true);
        stats.setSkip(1);
        stats.scaleToUS(10);
        // The first sample is skipped. The other five add up to 2003, whose mean counts as 400 and
        // is shown as 40 after scaling. The buckets are 100 wide and not scaled; 0 goes to the
        // first, and 400 and 1204 go to the last.
        feed(stats, {77777, 0, 199, 200, 400, 1204});
    }
    EXPECT_EQ(reports.str(),
              "StatsAcc  'wire'  [ 0 | 40 | 120.4 ||  +/-42.1715  #5 ]\n"
              "<histogram name='wire' units='ns'>\n"
              "  <nsamples>5</nsamples>\n  <min>0</min>\n  <max>120.4</max>\n  <mean>40</mean>\n  "
              "<sd>42.1715</sd>\n"
              "  <samples>\n"
              "    <sample midpoint='150' count='2' />\n"
              "    <sample midpoint='250' count='1' />\n"
              "    <sample midpoint='350' count='2' />\n"
              "  </samples>\n</histogram>\n\n");
}

TEST_F(StatsTest, FitsTheHistogramToWhatIsPossible) {
    // A range of 4 has room for no more than 4 buckets, and an empty range or a request for none
    // gives no histogram.
    const std::tuple<long, int, int> cases[] = {
        {1000, 500, HISTO_MAXBUCKETS}, {4, 10, 4}, {0, 10, NO_HISTOGRAM}, {1000, 0, NO_HISTOGRAM}};
    for (const auto& [range, asked, granted] : cases) {
        EXPECT_EQ(timer("t").enableHistogram(0, range, asked), granted);
        // One sample below the range, the last one inside and the first one beyond it.
        feed(timer("t"), {-1, range - 1, range});
    }
}

TEST(Timer, AddsUpItsRunsAndNothingBetween) {
    Timer timer(true);
    ASSERT_TRUE(Timer::sleep(TimeUtil::ONE_MSEC));
    // The timer runs already, so this start() must not discard the time slept so far.
    timer.start();
    const Timestamp_t firstRun = timer.stop();
    EXPECT_GE(firstRun, TimeUtil::ONE_MSEC);

    TimeUtil::nanosleep(TimeUtil::ONE_MSEC);
    // The pause is not counted, and a second stop() changes nothing.
    EXPECT_EQ(timer.stop(), firstRun);

    // Taken before start(), so the second run cannot be longer than the time since then.
    const Timestamp_t restart = Timer::now();
    timer.start();
    TimeUtil::nanosleep(TimeUtil::ONE_MSEC);
    const Timestamp_t secondRun = timer.get() - firstRun;
    EXPECT_GE(secondRun, TimeUtil::ONE_MSEC);
    EXPECT_LE(secondRun, Timer::now() - restart);

    timer.reset();
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.get(), 0);
}

TEST(IOPathStatsDeathTest, ReportsTheOutputsOfInputsAtExit) {
    const auto run = [] {
        // A death test matches its pattern against what the child writes to stderr.
        StatsAccBase::registerOutstats(&std::cerr);
        IOPathStats::onOutput();
        // Only the two outputs between start and end count, hence the #2 in the pattern.
        IOPathStats::onInputStart();
        IOPathStats::onOutput();
        IOPathStats::onOutput();
        IOPathStats::onInputEnd();
        IOPathStats::onOutput();
        std::exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0),
                "^StatsAcc  'ioPath'.* #2 .*midpoint='500'.*midpoint='99500'");
}

}  // namespace
}  // namespace Quarrix
