#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <variant>

#include "examples/Book.h"
#include "qxapi/client/AbstractQXHandler.h"

namespace Example {

using namespace QXAPI;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds PATIENCE{5};

template <class... Parts>
std::runtime_error failure(const Parts&... parts) {
    std::ostringstream text;
    (text << ... << parts);
    return std::runtime_error(text.str());
}

struct Started {};
struct Reconnected {};

/// The handler. It carries events from the loop's thread to a thread that waits for them. They are copies,
/// because a callback's record is gone after the call.
class Inbox : public AbstractQXHandler {
public:
    using Event = std::variant<Started, Reconnected, Book, OrderSubmitted, TradeCapture, OrderDone,
                               OrderCanceled, std::runtime_error>;

    void post(Event event) {
        const std::lock_guard lock(_mutex);
        _events.push_back(std::move(event));
        _arrival.notify_one();
    }

    /// The next event of this type. Others are passed over, except that a failure is thrown.
    template <class Wanted>
    Wanted await(const char* what) {
        const auto deadline = Clock::now() + PATIENCE;
        std::unique_lock lock(_mutex);
        while (_arrival.wait_until(lock, deadline, [this] { return !_events.empty(); })) {
            const Event event = std::move(_events.front());
            _events.pop_front();
            if (const auto* const error = std::get_if<std::runtime_error>(&event)) {
                throw *error;
            }
            if (const auto* const wanted = std::get_if<Wanted>(&event)) {
                return *wanted;
            }
        }
        throw failure("waited in vain for ", what);
    }

private:
    void onStart(QXClient&) override { post(Started{}); }
    void onDisconnect(QXClient&) override { _book = {}; }
    void onConnect(QXClient&) override { post(Reconnected{}); }
    void onOrderSubmitted(const OrderSubmitted& event, QXClient&) override { post(event); }
    void onTradeCapture(const TradeCapture& trade, QXClient&) override { post(trade); }
    void onOrderDone(const OrderDone& event, QXClient&) override { post(event); }
    void onOrderCanceled(const OrderCanceled& event, QXClient&) override { post(event); }
    void onOrderRejected(const OrderRejected& event, QXClient&) override { post(failure(event)); }
    void onOrderCancelRejected(const OrderCancelRejected& event, QXClient&) override { post(failure(event)); }

    void onSubscriptionEvent(const SubscriptionEvent& event, QXClient&) override {
        if (event.status != SubscriptionStatus::ENABLED) {
            post(failure(event));
        }
    }

    void onMarketData(const MarketView& view, QXClient&) override {
        _book.apply(view);
        post(_book);
    }

    Book _book;  // for the loop's thread alone

    std::mutex _mutex;  // guards the two members below
    std::condition_variable _arrival;
    std::deque<Event> _events;
};

}  // namespace Example
