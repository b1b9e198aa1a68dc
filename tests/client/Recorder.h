#pragma once

#include <any>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>

#include "loopback/Gateway.h"
#include "qxapi/client/QXAdmin.h"

namespace QXAPI {

/// A handler that notes every call, for a test on another thread to take in order.
/// `Owner` is the class of client that the calls about the session are given.
template <class Handler, class Owner>
class BasicRecorder : public Handler {
public:
    /// Runs inside each callback, once that is noted. Set it before the loop starts.
    std::function<void(const std::string& callback, QXClient&)> hook;

    /// The name of the next call.
    std::string next() { return take().callback; }

    /// The record of the next call, which must be a T.
    template <class T>
    T next() {
        const Call call = take();
        if (const T* record = std::any_cast<T>(&call.record)) {
            return *record;
        }
        throw std::runtime_error("unexpected call of " + call.callback);
    }

    /// The names of all the calls so far, without waiting.
    std::string drain() {
        const std::lock_guard lock(_mutex);
        std::string names;
        for (; !_calls.empty(); _calls.pop_front()) {
            names += (names.empty() ? "" : " ") + _calls.front().callback;
        }
        return names;
    }

    void onStart(Owner& c) override { note(__func__, {}, c); }
    void onStop(Owner& c) override { note(__func__, {}, c); }
    void onDisconnect(Owner& c) override { note(__func__, {}, c); }
    void onConnect(Owner& c) override { note(__func__, {}, c); }
    void onHeartbeat(const Heartbeat& x, Owner& c) override { note(__func__, x, c); }
    void onSubscriptionEvent(const SubscriptionEvent& x, Owner& c) override { note(__func__, x, c); }
    void onMarketData(const MarketView& x, QXClient& c) override { note(__func__, x, c); }
    void onEventReport(const EventReport& x, Owner& c) override { note(__func__, x, c); }
    void onDateRollover(const DateRollover& x, Owner& c) override { note(__func__, x, c); }
    void onBatchComplete(int x, QXClient& c) override { note(__func__, x, c); }
    void onOrderReceived(const OrderReceived& x, QXClient& c) override { note(__func__, x, c); }
    void onOrderRejected(const OrderRejected& x, QXClient& c) override { note(__func__, x, c); }
    void onOrderSubmitted(const OrderSubmitted& x, QXClient& c) override { note(__func__, x, c); }
    void onOrderCanceled(const OrderCanceled& x, QXClient& c) override { note(__func__, x, c); }
    void onOrderCancelRejected(const OrderCancelRejected& x, QXClient& c) override { note(__func__, x, c); }
    void onTradeCapture(const TradeCapture& x, QXClient& c) override { note(__func__, x, c); }
    void onOrderDone(const OrderDone& x, QXClient& c) override { note(__func__, x, c); }
    void onDropCopy(const DropCopy& x, Owner& c) override { note(__func__, x, c); }
    void onReplayDone(const ReplayDone& x, Owner& c) override { note(__func__, x, c); }

protected:
    void note(const char* callback, std::any record, QXClient& client) {
        {
            const std::lock_guard lock(_mutex);
            _calls.push_back({callback, std::move(record)});
            _arrived.notify_all();
        }
        if (hook) {
            hook(callback, client);
        }
    }

private:
    struct Call {
        std::string callback;
        std::any record;
    };

    Call take() {
        std::unique_lock lock(_mutex);
        if (!_arrived.wait_for(lock, Loopback::Gateway::PATIENCE, [this] { return !_calls.empty(); })) {
            throw std::runtime_error("no call of the handler");
        }
        Call call = std::move(_calls.front());
        _calls.pop_front();
        return call;
    }

    std::mutex _mutex;  // guards the member below
    std::deque<Call> _calls;
    std::condition_variable _arrived;
};

using Recorder = BasicRecorder<QXHandler, QXClient>;

}  // namespace QXAPI
