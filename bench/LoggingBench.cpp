#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Allocations.h"
#include "qxapi/Backend/Common/CommonInit.h"
#include "qxapi/Backend/Logging/AsyncProcessor.h"
#include "qxapi/Backend/Logging/LogManager.h"
#include "qxapi/Backend/Logging/LoggingInit.h"
#include "tests/support/Messaging.h"
#include "tests/support/TemporaryDirectory.h"

QX_LOG_DECLARE_LOGGER("Bench");

namespace Bench {
namespace {

using namespace Quarrix;
using Clock = std::chrono::steady_clock;

/// The logging service with both files, batched as the client configures it. Syslog is off.
class Service : AsyncProcessor {
public:
    Service() {
        CommonInit::initialize();
        LoggingInit::initialize();
        registerProcessor(LogEntry::ASYNC_COMMAND, this);
        LogManager::instance()->configure(_directory.path(), "bench", 0, 0, false, true, 0, false, true,
                                          false, 128, TimeUtil::ONE_MSEC, "");
    }

    ~Service() override {
        LoggingInit::finalize();
        registerProcessor(LogEntry::ASYNC_COMMAND, nullptr);
        CommonInit::finalize();
    }

    /// Returns when the writer has written every line of the calling thread.
    void awaitWriter() {
        _reached = false;
        QX_LOG_LOGGER->log(LogLevel::LOGWARN, nullptr, LogEntry::ASYNC_COMMAND, nullptr, nullptr);
        while (!_reached) {
            std::this_thread::yield();
        }
    }

private:
    void process(LogEntry* /*entry*/) override { _reached = true; }

    Testing::MessagingScope _messaging;
    Testing::TemporaryDirectory _directory;
    std::atomic<bool> _reached{false};
};

void logLines(int count) {
    for (int i = 0; i < count; ++i) {
        QX_LOG_INFO("Order " << 1'000'000 + i << " sent on feed " << i);
    }
}

/// Times bursts of lines that each find the writer idle. The time shown is the mean of one line.
void logBursts(benchmark::State& state, Service& service, int burst) {
    LogEntry::preAllocate(static_cast<size_t>(burst) + 2);
    std::vector<double> nanoseconds;
    nanoseconds.reserve(static_cast<size_t>(state.max_iterations));
    {
        const AllocationCounter allocations(state);
        for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            logLines(burst);
            const std::chrono::duration<double> elapsed = Clock::now() - start;
            state.SetIterationTime(elapsed.count() / burst);
            nanoseconds.push_back(elapsed.count() * 1e9 / burst);
            service.awaitWriter();
        }
    }
    std::sort(nanoseconds.begin(), nanoseconds.end());
    state.counters["median_ns"] = nanoseconds[nanoseconds.size() / 2];
}

/// The floor for a line: its time stamp.
void Log_ClockFloor(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(TimeUtil::now());
    }
}
BENCHMARK(Log_ClockFloor);

void Log_Disabled(benchmark::State& state) {
    const Service service;
    LogManager::instance()->setLogLevel(LogLevel::LOGINFO);
    int order = 0;
    for (auto _ : state) {
        QX_LOG_TRACE("Order " << ++order << " sent");
    }
}
BENCHMARK(Log_Disabled);

/// The longer burst fills a batch, and so includes a hand-over that wakes the writer.
void Log_MainThread(benchmark::State& state) {
    Service service;
    logBursts(state, service, static_cast<int>(state.range(0)));
}
BENCHMARK(Log_MainThread)->ArgName("burst")->Arg(100)->Arg(200)->UseManualTime()->Iterations(2000);

/// A line on its own also pays for waking the writer.
void Log_OtherThread(benchmark::State& state) {
    Service service;
    std::thread([&] { logBursts(state, service, static_cast<int>(state.range(0))); }).join();
}
BENCHMARK(Log_OtherThread)->ArgName("burst")->Arg(1)->Arg(100)->UseManualTime()->Iterations(2000);

void Log_WriterThroughput(benchmark::State& state) {
    constexpr int LINES = 900;  // below the first queue alarm
    Service service;
    for (auto _ : state) {
        logLines(LINES);
        service.awaitWriter();
    }
    state.SetItemsProcessed(state.iterations() * LINES);
}
BENCHMARK(Log_WriterThroughput)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Bench
