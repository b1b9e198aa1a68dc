/*
 * Measures a client against a gateway in the same process, over loopback: how fast it takes market
 * views, how long an order waits for its acknowledgement, what a submission costs while many
 * orders are open, and how much heap a client holds. A Session is logged in when its constructor
 * returns. Where the peer has to act on its own, a std::async thread plays it until the connection
 * ends, so the client must be closed before that future is destroyed. Timings go into vectors
 * during the loop and are reduced to medians and percentiles after it.
 */
#include <malloc.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cinttypes>
#include <deque>
#include <future>

#include <benchmark/benchmark.h>

#include "bench/Allocations.h"
#include "bench/Samples.h"
#include "loopback/Gateway.h"
#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/Backend/Common/Buffer.h"
#include "qxapi/Backend/Common/TimeUtil.h"
#include "qxapi/Backend/Sorvik/MsgHead.h"
#include "qxapi/client/AbstractQXHandler.h"
#include "qxapi/client/QXClient.h"
#include "qxapi/client/QXInit.h"
#include "qxapi/generated/api/OrderDoneMessage.h"
#include "qxapi/generated/api/OrderReceivedMessage.h"

namespace Bench {
namespace {

using namespace QXAPI;
using Loopback::Gateway;
using Sorvik::MsgHead;

int64_t nanos() {
    return Quarrix::TimeUtil::readClock(CLOCK_MONOTONIC);
}

// Picks the element at index fraction * size, cut to a whole number: for 50 samples and 0.5 that
// is index 25, the upper of the two middle ones. `samples` must not be empty and `fraction` must
// be below 1. The vector is left reordered, so an index no longer tells the round.
double percentile(std::vector<int64_t>& samples, double fraction) {
    const auto nth = samples.begin() + static_cast<ptrdiff_t>(fraction * static_cast<double>(samples.size()));
    std::nth_element(samples.begin(), nth, samples.end());
    return static_cast<double>(*nth);
}

// Large blocks are mapped on their own and counted in hblkhd, not in uordblks, so the sum needs
// both.
double heapInUse() {
    const struct mallinfo2 heap = ::mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd);
}

/// A client with its default settings, logged in over loopback.
class Session {
public:
    Session() {
        QXInit::initialize();
        // connect() needs a peer that answers the login, hence the second thread. The future's
        // destructor waits for it at the end of this body, so the gateway is free for other use
        // once the session exists.
        const auto login = std::async(std::launch::async, [this] {
            gateway.acceptLogin(Loopback::SessionID{5}, {Loopback::makeFeed(3, {7})});
        });
        client.connect();
    }

    ~Session() {
        client.close();
        QXInit::finalize();
    }

    /// The names are as good as random, which is the hard case for the client's map.
    const char* nextName() {
        // The product comes first, then the shift leaves 52 bits, which are 13 hex digits: the
        // first name is 9e3779b97f4a7. The next call overwrites it.
        std::snprintf(_name, sizeof _name, "%013" PRIx64, ++_orders * 0x9E3779B97F4A7C15 >> 12);
        return _name;
    }

    OrderID_t submit(const char* name) {
        const SubmitOrder& order = _order.contents;
        return client
            .submitOrder(name, order.feedID, order.marketID, order.side, order.amount, order.price,
                         order.ordType, order.timeInForce)
            .second;
    }

    // Has to stand before `client`, whose initialiser asks it for the port: members are built in
    // the order of their declaration.
    Gateway gateway;
    QXClient client{"bench", "", Gateway::HOST, gateway.port()};

private:
    const SubmitOrderMessage _order = limitOrder();
    uint64_t _orders = 0;
    char _name[16]{};
};

/// Sends ten-line views as fast as the connection takes them, until it ends.
void streamViews(Gateway& gateway) {
    // Framed once and sent over and over, so that encoding does not hold up the sender. It ends
    // with a whole frame, so repeats join up cleanly.
    std::string burst;
    while (burst.size() < 256 * 1024) {
        burst += Gateway::frame(tenLineView());
    }
    while (gateway.sendBytes(burst)) {
    }
}

/// The least that any receiver of views has to do: wait, read, cut frames, decode, and note the time.
class BareReceiver {
public:
    // Borrows the socket of a client that is already logged in. That client must not run
    // meanwhile, or the two would take bytes from each other.
    explicit BareReceiver(QXClient& client) {
        int wakePipe = -1;
        client.get(_connection.fd, wakePipe);
    }

    /// @return the number of views taken, which is `wanted` or a few more.
    int64_t receive(int64_t wanted) {
        int64_t views = 0;
        while (views < wanted) {
            ::poll(&_connection, 1, -1);
            const ssize_t count = ::read(_connection.fd, _input.current(), _input.remaining());
            QX_ASSERT(count > 0);
            _input.advancePosition(static_cast<size_t>(count));
            // flip() turns the buffer from filling to draining, and compact() turns it back,
            // keeping a frame that has arrived in part for the next read to complete. All whole
            // frames of a read are decoded, which is why more than `wanted` can be returned.
            _input.flip();
            views += decodeWholeFrames();
            _input.compact();
        }
        return views;
    }

private:
    int64_t decodeWholeFrames() {
        int64_t views = 0;
        while (_input.remaining() >= MsgHead::SIZE) {
            const MsgHead head = MsgHead::load(_input.current());
            if (_input.remaining() < head.recordSize()) {
                break;
            }
            if (head.id == MktDataMessage::ID) {
                QXMessage::decodeInto(_message, _input.current() + MsgHead::SIZE, head.bodySize());
                benchmark::DoNotOptimize(Quarrix::TimeUtil::now());
                ++views;
            }
            _input.advancePosition(head.recordSize());
        }
        return views;
    }

    pollfd _connection{-1, POLLIN, 0};
    Quarrix::Buffer _input{1024 * 1024};
    MktDataMessage _message = tenLineView();
};

/// Ten million views as fast as the client takes them. Two baselines take turns with it on the same thread:
/// decoding alone, and a bare receiver on a connection of its own.
void Client_ViewStream(benchmark::State& state) {
    constexpr int64_t VIEWS_PER_ROUND = 200'000;
    struct Handler : AbstractQXHandler {
        void onMarketData(const MarketView&, QXClient& client) override {
            // Tests for equality, so that stop() is called once a round even if more views follow
            // it. receive() sets the count back to 0 before each run.
            if (++views == VIEWS_PER_ROUND) {
                client.stop();
            }
        }
        int64_t views = 0;
    } handler;

    Session session;
    Session bareSession;
    // The future must be kept: its destructor waits for the thread, so a discarded one would block
    // here, as streamViews() ends only with the connection.
    const auto stream = std::async(std::launch::async, streamViews, std::ref(session.gateway));
    const auto bareStream = std::async(std::launch::async, streamViews, std::ref(bareSession.gateway));
    BareReceiver bareReceiver(bareSession.client);
    const std::string body = bodyOf(tenLineView());
    MktDataMessage message = tenLineView();

    const auto receive = [&] {
        handler.views = 0;
        session.client.run(&handler);
        return handler.views;
    };
    const auto receiveBare = [&] { return bareReceiver.receive(VIEWS_PER_ROUND); };
    const auto decodeAlone = [&] {
        for (int64_t view = 0; view < VIEWS_PER_ROUND; ++view) {
            QXMessage::decodeInto(message, body.data(), body.size());
        }
        return VIEWS_PER_ROUND;
    };
    // Picoseconds keep three decimals of a nanosecond in integer arithmetic: 200'000 views in 30
    // ms give 30'000'000 * 1000 / 200'000 = 150'000, shown as 150 ns after the division by 1000
    // below.
    const auto picosPerView = [](const auto& takeViews) {
        const int64_t start = nanos();
        const int64_t views = takeViews();
        return (nanos() - start) * 1000 / views;
    };

    // One round of each goes untimed, so that what it sets up counts neither as heap growth nor in
    // the first sample.
    receive();
    receiveBare();
    std::vector<int64_t> received(static_cast<size_t>(state.max_iterations));  // by round
    std::vector<int64_t> bare(received.size());
    std::vector<int64_t> decoded(received.size());
    const double heapBefore = heapInUse();
    double heapGrowth = 0;
    {
        // Counts this thread alone, so the two senders are left out. An iteration is one round of
        // all three measurements, not one view.
        const AllocationCounter allocations(state);
        size_t round = 0;
        for (auto _ : state) {
            received[round] = picosPerView(receive);
            bare[round] = picosPerView(receiveBare);
            decoded[round++] = picosPerView(decodeAlone);
        }
        heapGrowth = heapInUse() - heapBefore;
    }
    // Closing ends both streamViews() loops. Without it the futures, which are destroyed before
    // the sessions, would wait for ever.
    session.client.close();
    bareSession.client.close();

    state.counters["ns_per_view"] = percentile(received, 0.5) / 1000;
    state.counters["bare_ns"] = percentile(bare, 0.5) / 1000;
    state.counters["decode_alone_ns"] = percentile(decoded, 0.5) / 1000;
    // The client's rate as a share of the rate of decoding alone: medians of 100 ns for decoding
    // and 125 ns for receiving give 0.8.
    state.counters["rate_ratio"] = percentile(decoded, 0.5) / percentile(received, 0.5);
    state.counters["heap_growth"] = heapGrowth;
}
BENCHMARK(Client_ViewStream)->Iterations(50)->Unit(benchmark::kMillisecond);

/// Answers each order on the connection with the same acknowledgement, until the connection ends.
void acknowledgeOrders(Gateway& gateway, const std::string& acknowledgement) {
    for (;;) {
        const std::string head = gateway.nextBytes(MsgHead::SIZE);
        if (head.size() < MsgHead::SIZE) {
            return;
        }
        const MsgHead frame = MsgHead::load(head.data());
        gateway.nextBytes(frame.bodySize());
        // Other frames are read to their end but not answered, as an answer would pass for the
        // acknowledgement of an order.
        if (frame.id == SubmitOrderMessage::ID) {
            gateway.sendBytes(acknowledgement);
        }
    }
}

/// From submitOrder() to onOrderReceived(). The baseline takes turns with it on the very same connection:
/// send, poll and read, with frames of the same sizes.
void Client_OrderRoundTrip(benchmark::State& state) {
    constexpr size_t TRIPS_PER_TURN = 200;
    struct Handler : AbstractQXHandler {
        void onStart(QXClient&) override { submit(); }
        void onOrderReceived(const OrderReceived&, QXClient& client) override {
            trips.push_back(nanos() - start);
            // One order is in flight at a time. `trips` grows over all runs, and each run adds
            // exactly 200, so the remainder is 0 at 200, 400 and so on, which ends the run.
            trips.size() % TRIPS_PER_TURN != 0 ? submit() : static_cast<void>(client.stop());
        }
        void submit() {
            const char* const name = session.nextName();
            start = nanos();
            session.submit(name);
        }
        Session session;
        int64_t start = 0;
        std::vector<int64_t> trips;
    } handler;
    Session& session = handler.session;

    const SubmitOrderMessage sample = limitOrder();
    const std::string order = Gateway::frame(sample);
    OrderReceivedMessage received;
    // It names the sample's order, not the one just sent. The handler does not look at the event,
    // and with one order in flight it can only belong to that one.
    received.contents = {1, sample.contents.orderID, sample.contents.clOrdID, "",
                         sample.contents.timeApiClient};
    const auto peer = std::async(std::launch::async, acknowledgeOrders, std::ref(session.gateway),
                                 Gateway::frame(received));

    pollfd connection{-1, POLLIN, 0};
    int wakePipe = -1;
    session.client.get(connection.fd, wakePipe);
    std::vector<int64_t> bareTrips;
    for (auto _ : state) {
        // Returns after the last acknowledgement of the turn, so no answer is on its way that the
        // bare trips below could mistake for their own.
        session.client.run(&handler);
        for (size_t trip = 0; trip < TRIPS_PER_TURN; ++trip) {
            char answer[1024];
            const int64_t start = nanos();
            ::send(connection.fd, order.data(), order.size(), MSG_NOSIGNAL);
            ::poll(&connection, 1, -1);
            benchmark::DoNotOptimize(::read(connection.fd, answer, sizeof answer));
            bareTrips.push_back(nanos() - start);
        }
    }
    session.client.close();

    state.counters["median_ns"] = percentile(handler.trips, 0.5);
    state.counters["p99_ns"] = percentile(handler.trips, 0.99);
    state.counters["bare_median_ns"] = percentile(bareTrips, 0.5);
    state.counters["bare_p99_ns"] = percentile(bareTrips, 0.99);
    state.counters["median_ratio"] = percentile(handler.trips, 0.5) / percentile(bareTrips, 0.5);
}
BENCHMARK(Client_OrderRoundTrip)->Iterations(250)->Unit(benchmark::kMillisecond);

/// One submitOrder(), its write included, while the given number of orders is open.
void Client_SubmitWithOpenOrders(benchmark::State& state) {
    Session session;
    AbstractQXHandler handler;
    std::deque<OrderDone> open;
    const auto submit = [&] {
        const char* const name = session.nextName();
        const int64_t start = nanos();
        const OrderID_t id = session.submit(name);
        const int64_t spent = nanos() - start;
        open.push_back({1, id, name});
        // Takes the order off the connection once the time is known. Left unread, orders would
        // fill the socket's buffers and hold up later writes.
        session.gateway.next<SubmitOrderMessage>();
        return spent;
    };
    while (open.size() < static_cast<size_t>(state.range(0))) {
        submit();
    }

    OrderDoneMessage done;
    std::vector<int64_t> samples;
    for (auto _ : state) {
        samples.push_back(submit());
        state.SetIterationTime(static_cast<double>(samples.back()) * 1e-9);
        // The oldest order is finished for each new one, so every timed submission finds the same
        // number of orders open. Only the time set by hand counts, so this part is free.
        done.contents = open.front();
        open.pop_front();
        session.gateway.send(done);
        session.client.processEvents(&handler);
    }
    state.counters["median_ns"] = percentile(samples, 0.5);
}
BENCHMARK(Client_SubmitWithOpenOrders)->Arg(10)->Arg(100'000)->Iterations(50'000)->UseManualTime();

void Client_Memory(benchmark::State& state) {
    const Session library;  // so that what the first client shares with all others is there already
    for (auto _ : state) {
        const double before = heapInUse();
        // The figure covers the whole session, its gateway included, after login. Each pass would
        // overwrite the counter, so one iteration is enough.
        const Session session;
        state.counters["heap_KiB"] = (heapInUse() - before) / 1024;
    }
}
BENCHMARK(Client_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Bench
