#pragma once

#include <future>
#include <optional>

#include <gmock/gmock.h>

#include "loopback/Gateway.h"
#include "qxapi/client/QXClient.h"
#include "qxapi/generated/api/MsgHandler.h"
#include "tests/client/Recorder.h"
#include "tests/support/TemporaryDirectory.h"

namespace QXAPI {

using Loopback::Gateway;
using Loopback::makeFeed;
using Loopback::SessionID;
using Result = APIResult::Type;
using OrderResult = std::pair<Result, OrderID_t>;

/// The started library, a gateway that the test scripts, and a real client aimed at it.
class Session : public testing::Test {
protected:
    static constexpr FeedID_t FEED = 3;
    static constexpr MarketID_t MARKET = 12;
    static constexpr OrderID_t FIRST_ORDER = OrderID_t{5} << 40;

    Session();
    ~Session() override;

    /// Replaces the client by one with this host and port.
    void aimAt(const std::string& host, int port);

    /// Replaces the client by one that talks to the gateway through two pipes.
    void usePipes();

    /// Calls connect() while `script` plays the gateway's side.
    Result connectWhile(const std::function<void()>& script);

    /// Logs in as session 5, with one feed that has one market.
    void logIn();

    /// The gateway's side of a log-in, up to the feeds.
    void acceptLogin(SessionID session = SessionID{5}) {
        gateway.acceptLogin(session, {makeFeed(FEED, {MARKET})});
    }

    /// Runs the loop on a thread of its own, and takes its onStart.
    void startRun();

    /// Waits for that run to end.
    Result endOfRun();

    /// Ends the connection under a run, and plays the reconnect through.
    void loseConnectionAndLogInAgain(SessionID session);

    /// Waits for one of the descriptors that get() gives, and calls processEvents().
    Result processNextEvents();

    /// Has the running loop handle `message`, which must not cause a callback, and waits until it has.
    void sendAndSettle(const QXMessage& message);

    OrderResult submit(const std::string& clOrdID);

    /// Starts the text log. logText() shuts the library down and gives all of it.
    void startLog();
    std::string logText();

    /// A request of some 30 KiB. It returns the result, which QXClient::log() does not.
    Result sendBulk();

    static std::string textOf(const QXMessage& message);
    static size_t openDescriptors();

    Gateway gateway;
    Recorder handler;
    std::unique_ptr<QXClient> client;
    std::future<Result> running;
    std::optional<Testing::TemporaryDirectory> logDirectory;

private:
    bool _onPipes = false;
};

}  // namespace QXAPI
