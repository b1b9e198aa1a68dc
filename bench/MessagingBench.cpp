/*
 * Measures the messages of the backend, which are created, decoded or copied and then released,
 * and the walk through a log held in memory. Each benchmark opens a MessagingScope first, so that
 * it outlives the messages and files made after it. The walk builds its log before the timing
 * starts and reports the time for one record.
 */
#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/Allocations.h"
#include "bench/Samples.h"
#include "qxapi/Backend/Sorvik/MsgIterator.h"
#include "tests/support/LogInMemory.h"
#include "tests/support/Messaging.h"

namespace Bench {
namespace {

using Quarrix::Message;
using Quarrix::MktDataMessage;
using Quarrix::ShpMessage;

// The bodies come from QXAPI's message of the same name, so this works only while both classes
// share one encoding.
ShpMessage decodeView(const std::string& body) {
    return Message::decodeMessage(CALLSITE, MktDataMessage::ID, body.data(), body.size());
}

/// Each iteration also releases the message that `make` returns.
template <class Make>
void makeAndRelease(benchmark::State& state, Make make) {
    // The message dies at the end of each pass, so no two results of `make` are alive together.
    const AllocationCounter allocations(state);
    for (auto _ : state) {
        const ShpMessage message = make();
        benchmark::DoNotOptimize(message.get());
    }
}

void CreateView_PooledMessage(benchmark::State& state) {
    const Testing::MessagingScope messaging;
    makeAndRelease(state, [] { return Message::CREATE_MESSAGE(MktDataMessage); });
}
BENCHMARK(CreateView_PooledMessage);

void DecodeView_PooledMessage(benchmark::State& state) {
    const Testing::MessagingScope messaging;
    const std::string body = bodyOf(tenLineView());
    makeAndRelease(state, [&] { return decodeView(body); });
}
BENCHMARK(DecodeView_PooledMessage);

void CopyView_PooledMessage(benchmark::State& state) {
    const Testing::MessagingScope messaging;
    // Decoded once, ahead of the counter, so that only the copies are measured.
    const ShpMessage view = decodeView(bodyOf(tenLineView()));
    makeAndRelease(state, [&] { return Message::COPY_MESSAGE(view); });
}
BENCHMARK(CopyView_PooledMessage);

/// A log of about `mebibytes` of market views, all of it in memory. Their depth varies, as records of one
/// size would let the processor guess where the next header is.
std::unique_ptr<Sorvik::MsgLogFile> logOfViews(size_t mebibytes) {
    // Left at its default seed, so each run walks the same sequence of depths.
    std::minstd_rand random;
    std::string chunk;
    while (chunk.size() < size_t{1} << 20) {
        QXAPI::MktDataMessage view = tenLineView();
        view.mvd.mdEntryList.resize(1 + random() % 10);
        chunk += Testing::logRecord(MktDataMessage::ID, 1, bodyOf(view));
    }
    const Testing::LogInMemory log;
    // The chunk ends with a whole record and the copies lie end to end, so the walk meets no gap.
    // A chunk exceeds 1 MiB by less than one record.
    for (size_t i = 0; i < mebibytes; ++i) {
        log.write(i * chunk.size(), chunk);
    }
    return log.open();
}

// Returning the count gives the walk a result that the caller can keep from being optimised away.
[[gnu::noinline]] size_t countViews(Sorvik::MsgLogFile* file) {
    size_t views = 0;
    for (Sorvik::MsgIterator record(file); !record.done(); ++record) {
        views += record.id() == MktDataMessage::ID ? 1 : 0;
    }
    return views;
}

void WalkLog(benchmark::State& state) {
    const Testing::MessagingScope messaging;
    const auto file = logOfViews(static_cast<size_t>(state.range(0)));
    const size_t records = countViews(file.get());  // takes the page faults out of the measurement
    {
        const AllocationCounter allocations(state);
        for (auto _ : state) {
            benchmark::DoNotOptimize(countViews(file.get()));
        }
    }
    using benchmark::Counter;
    // The rate is records times iterations over time, and kInvert turns it into seconds per
    // record: 4'000 records walked in 20 µs give 5 ns.
    state.counters["per_record"] =
        Counter(static_cast<double>(records), Counter::kIsIterationInvariantRate | Counter::kInvert);
}
BENCHMARK(WalkLog)->ArgName("MiB")->Arg(1)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Bench
