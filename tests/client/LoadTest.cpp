/*
 * Puts the client under load from several threads at once while the test's own thread plays the
 * gateway. The trader threads submit and cancel until a predicate stops them and return the names
 * that were accepted, and serveOrders reads the other end and looks for duplicates. The tests
 * compare the two, cut the connection again and again under way, or stop the run at shifting
 * moments of a reconnect. Futures from std::async wait for their threads when destroyed, so the
 * predicate has to turn false before they go.
 */
#include <atomic>
#include <set>

#include "qxapi/client/AbstractQXHandler.h"
#include "tests/client/Session.h"

namespace QXAPI {
namespace {

constexpr int TRADERS = 4;

class Load : public Session {
protected:
    /// Starts threads that each submit and cancel orders until `more` says no. They note what was sent.
    std::vector<std::future<std::set<std::string>>> startTraders(const std::function<bool(int done)>& more) {
        std::vector<std::future<std::set<std::string>>> traders(TRADERS);
        for (int trader = 0; trader < TRADERS; ++trader) {
            traders[trader] = std::async(std::launch::async, [this, trader, more] {
                std::set<std::string> sent;
                // n grows after a refused order too, so a name is not tried twice. The trader's
                // number in front keeps the threads apart.
                for (int n = 0; more(n); ++n) {
                    const std::string name = std::to_string(trader) + "-" + std::to_string(n);
                    const auto [result, id] = submit(name);
                    if (result == APIResult::OK) {
                        sent.insert(name);
                        // Even orders are cancelled by id and odd ones by name, so both ways run
                        // against the loop.
                        n % 2 == 0 ? client->cancelOrder("x", id) : client->cancelOrder("x", name.c_str());
                    } else {
                        std::this_thread::yield();
                    }
                }
                return sent;
            });
        }
        return traders;
    }

    /// Plays the gateway for one log-in until `count` orders have come, and gives their names.
    std::set<std::string> serveOrders(size_t count) {
        std::set<std::string> names;
        std::set<OrderID_t> ids;
        ConfigMessage config;
        // The sets start empty in each call, so names and ids have to be unique within one call
        // and not across log-ins.
        while (names.size() < count) {
            const ShpQXMessage message = gateway.nextMessage();
            if (!message) {
                throw std::runtime_error("the client has closed the connection");
            }
            if (message->getMsgType() == SubmitOrderMessage::ID) {
                const SubmitOrder& order = static_cast<const SubmitOrderMessage&>(*message).contents;
                EXPECT_TRUE(names.insert(order.clOrdID).second) << order.clOrdID;
                EXPECT_TRUE(ids.insert(order.orderID).second) << order.orderID;
                EXPECT_EQ(order.price, QXFloat("1.25"));

                OrderDoneMessage done;
                done.contents = {1, order.orderID, order.clOrdID};
                // Every 20th order also brings a new configuration, so that feeds change while the
                // traders submit.
                config.feedsList = {makeFeed(static_cast<FeedID_t>(names.size() % 7), {MARKET})};
                gateway.sendBytes(Gateway::frame(done) +
                                  (names.size() % 20 == 0 ? Gateway::frame(config) : ""));
            }
        }
        return names;
    }

    void startQuietRun() {
        client->setUseHeartbeat(false);
        logIn();
        running = std::async(std::launch::async, [this] { return client->run(&quiet); });
    }

    // quiet belongs to this class and is destroyed before the members of Session. The loop has to
    // be finished by then, or it would call a handler that is gone.
    void TearDown() override {
        client->stop();
        client->join();
    }

    AbstractQXHandler quiet;
};

TEST_F(Load, EveryOrderThatWasSentArrivesExactlyOnce) {
    constexpr int ORDERS_EACH = 2500;
    startQuietRun();
    auto traders = startTraders([](int done) { return done < ORDERS_EACH; });
    // Reads while the traders are still sending, or the client would have to buffer 10,000 orders
    // and their cancels.
    const std::set<std::string> arrived = serveOrders(TRADERS * ORDERS_EACH);

    std::set<std::string> sent;
    for (auto& trader : traders) {
        sent.merge(trader.get());
    }
    EXPECT_TRUE(sent == arrived);
}

TEST_F(Load, TradersAndHangUpsLeaveOnlyWholeFramesBehindEachLogin) {
    constexpr int SESSIONS = 60;
    const size_t descriptors = openDescriptors();
    startQuietRun();

    // The gateway rations the traders, so that on a busy machine they cannot fill the client's buffer.
    std::atomic<int> credit{0};
    std::atomic<bool> enough{false};
    auto traders = startTraders([&](int) {
        // Credit is not spent while the client is disconnected: the trader goes on and gets an
        // error from submit. The counter may fall far below zero, which does no harm, as the
        // gateway sets it anew instead of adding to it.
        while (!enough && client->isConnected() && credit.fetch_sub(1) <= 0) {
            std::this_thread::yield();
        }
        return !enough;
    });
    EXPECT_NO_THROW({
        for (int session = 0; session < SESSIONS; ++session) {
            credit = 4000;
            serveOrders(50);
            // Every third loss starts on the client's side. In the other rounds the gateway drops
            // the old connection as it takes the next caller.
            if (session % 3 == 0) {
                client->test(APITest::FORCE_LOCAL_DISCONNECT);
            }
            gateway.accept();
            gateway.readLogin();  // throws at any request ahead of it
            credit = 4000;
            gateway.answerLogin(SessionID{5}, {makeFeed(FEED, {MARKET})});
        }
        serveOrders(1);
    });
    // This has to come before clear, which waits for the traders to return.
    enough = true;
    traders.clear();

    client->stop();
    EXPECT_EQ(endOfRun(), APIResult::OK);
    client->close();
    gateway.hangUp();
    EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(Load, AStopThatRacesWithAReconnectEndsTheRun) {
    client->setUseHeartbeat(false);
    for (int round = 0; round < 300; ++round) {
        logIn();
        startRun();
        gateway.hangUp();
        // Each round stops a little later. Nobody answers the new log-in, so a lost stop leaves the run
        // waiting.
        const auto moment = std::chrono::steady_clock::now() + std::chrono::microseconds(round);
        while (std::chrono::steady_clock::now() < moment) {
        }
        // Nothing else may have ended the run by now, so the stop must be accepted. How far the
        // reconnect got varies with the round, so the result of the run is not compared.
        ASSERT_EQ(client->stop(), APIResult::OK);
        endOfRun();
        ASSERT_THAT(handler.drain(), testing::EndsWith("onStop"));
        client->close();
        // Takes up connections that the reconnect left in the queue, or the next round's log-in
        // would be handed one of these.
        while (gateway.hasCaller()) {
            gateway.accept();
        }
    }
}

}  // namespace
}  // namespace QXAPI
