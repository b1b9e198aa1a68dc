#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "loopback/Gateway.h"

namespace Loopback {

/// A gateway on 127.0.0.1 that runs by itself, on a thread of its own, for one client at a time. It needs
/// QXInit::initialize().
///
/// It knows one user. The feeds follow the log-in after a moment, and the prices of subscribed markets move
/// twenty times a second. An order needs its feed's order flow subscribed. It fills at once, and in full, if
/// it reaches the best price; else it rests until it is cancelled, or is cancelled at once if it may not
/// rest. QXClient::test(FORCE_REMOTE_DISCONNECT) drops the connection, and subscriptions and orders go with
/// it. Other requests get no answer.
class StandIn {
public:
    static constexpr const char* HOST = Gateway::HOST;

    /// Listens on a free port. @throws std::runtime_error if it cannot.
    StandIn(std::string user, std::string password);
    ~StandIn();

    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    int port() const { return _gateway.port(); }

    /// How many requests have arrived other than probes, log-outs and subscriptions to market data.
    /// Any thread may ask.
    int requestsBeyondMarketData() const { return _requestsBeyondMarketData; }

private:
    class Session;

    void run();
    bool logIn();

    const std::string _user;
    const std::string _password;
    Gateway _gateway;
    QXAPI::ClientSessionID_t _lastSessionID = 0;
    QXAPI::SequenceID_t _lastSequenceID = 0;
    int _ticks = 0;
    std::atomic<int> _requestsBeyondMarketData{0};
    std::atomic<bool> _stopping{false};
    std::thread _thread;  // last, so that it starts when all the rest is there
};

}  // namespace Loopback
