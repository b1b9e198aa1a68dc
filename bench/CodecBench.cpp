/*
 * Measures decoding and encoding of the sample messages in memory, without a connection.
 * decodeView() runs a given decoder over one body again and again, always into the same message,
 * and checks the last result after the timing. The unchecked decoder sets the floor there, and two
 * further benchmarks time decoding into a new message and encoding an order.
 */
#include <benchmark/benchmark.h>

#include "bench/Allocations.h"
#include "bench/Samples.h"

namespace Bench {
namespace {

using namespace QXAPI;

/// The floor for decoding: straight-line code that checks nothing, for a message of the right shape.
class UncheckedDecoder {
public:
    // The list in `message` must already hold as many lines as the body has, since they are
    // written in place and the list is not resized. Each read moves the cursor on, so the
    // statements have to keep the order of the fields in the body.
    [[gnu::noinline]] static void decode(const char* body, MktDataMessage& message) {
        UncheckedDecoder in(body);
        MarketView& view = message.mvd;
        view.fmID.marketID = in.integer<MarketID_t>();
        view.fmID.feedID = in.integer<FeedID_t>();
        view.timeExchange = in.integer<Timestamp_t>();
        view.timeArrival = in.integer<Timestamp_t>();
        view.timeHandler = in.integer<Timestamp_t>();
        view.timeEnhanced = in.integer<Timestamp_t>();
        view.timeApiServer = in.integer<Timestamp_t>();
        view.timeApiClient = in.integer<Timestamp_t>();
        view.isSnapshot = in.byte() != 0;
        // The count is a single byte, 10 for the sample, and is read once, when `end` is set.
        for (MDEntry *entry = view.mdEntryList.data(), *end = entry + in.byte(); entry != end; ++entry) {
            entry->price = in.decimal();
            entry->amount = in.decimal();
            entry->minAmount = in.decimal();
            entry->updateAction = MDUpdateAction::Type{in.byte()};
            entry->element = MDElement::Type{in.byte()};
            entry->side = Side::Type{in.byte()};
            entry->source = static_cast<SourceMask_t>(in.byte());
            entry->numberOfOrders = in.integer<NumOrders_t>();
            in.byte();  // the empty `components`
        }
        in.byte();  // the empty `fmIDsInBatch`
        message.batchID = in.integer<BatchID_t>();
        message.streamID = in.integer<StreamID_t>();
    }

private:
    explicit UncheckedDecoder(const char* body) : _next(body) {}

    // The cast matters where char is signed: a byte of 0x80 or more would otherwise widen to a
    // negative number.
    uint8_t byte() { return static_cast<uint8_t>(*_next++); }

    // Seven bits a byte, lowest group first, with the top bit set on all but the last: AC 02 gives
    // 0x2C + (2 << 7) = 300.
    uint64_t varint() {
        uint64_t value = 0;
        for (unsigned shift = 0;; shift += 7) {
            const uint64_t group = byte();
            value |= (group & 0x7F) << shift;
            if (group < 0x80) {
                return value;
            }
        }
    }

    template <class T>
    T integer() {
        const uint64_t bits = varint();
        // Undoes the zigzag form, in which the lowest bit carries the sign: 0, 1, 2, 3 become 0,
        // -1, 1, -2, and 300 becomes 150.
        return static_cast<T>(bits >> 1 ^ (0 - (bits & 1)));
    }

    // A set lowest bit marks a special value, counted up from INT64_MIN. Otherwise bits 2 to 6 are
    // the low five bits of the number, and the top bit says that a varint with the rest follows:
    // 94 03 gives 5 | 3 << 5 = 101.
    QXFloat decimal() {
        const unsigned first = byte();
        if ((first & 1) != 0) {
            return QXFloat(INT64_MIN + (first >> 1));
        }
        return QXFloat((first >> 2 & 0x1F) | (first >= 0x80 ? varint() << 5 : 0));
    }

    const char* _next;
};

template <class Decode>
void decodeView(benchmark::State& state, Decode decode) {
    const std::string body = bodyOf(tenLineView());
    MktDataMessage message;
    // UncheckedDecoder relies on these ten lines being there.
    message.mvd.mdEntryList.resize(10);
    {
        const AllocationCounter allocations(state);
        for (auto _ : state) {
            decode(body, message);
            // Makes the compiler assume that the message is read, so it cannot drop the stores of
            // a pass.
            benchmark::ClobberMemory();
        }
    }
    state.counters["bytes"] = static_cast<double>(body.size());
    if (message != tenLineView()) {
        state.SkipWithError("decoded wrongly");
    }
}

void DecodeView_UncheckedFloor(benchmark::State& state) {
    decodeView(state,
               [](const std::string& body, MktDataMessage& m) { UncheckedDecoder::decode(body.data(), m); });
}
BENCHMARK(DecodeView_UncheckedFloor);

void DecodeView_ReusedMessage(benchmark::State& state) {
    decodeView(state, [](const std::string& body, MktDataMessage& m) {
        QXMessage::decodeInto(m, body.data(), body.size());
    });
}
BENCHMARK(DecodeView_ReusedMessage);

void DecodeView_NewMessage(benchmark::State& state) {
    const std::string body = bodyOf(tenLineView());
    const AllocationCounter allocations(state);
    for (auto _ : state) {
        // The new message is destroyed within the iteration, so its release is timed too.
        benchmark::DoNotOptimize(QXMessage::decodeMessage(MktDataMessage::ID, body.data(), body.size()));
    }
}
BENCHMARK(DecodeView_NewMessage);

void EncodeOrder(benchmark::State& state) {
    const SubmitOrderMessage order = limitOrder();
    char body[1024];
    const AllocationCounter allocations(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(QXMessage::encodeMessage(order, body, sizeof body));
    }
}
BENCHMARK(EncodeOrder);

}  // namespace
}  // namespace Bench
