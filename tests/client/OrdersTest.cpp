/*
 * Checks the order requests of a real client against a gateway that the test scripts. The clock is
 * overridden with NOW, and the client's loop runs on a thread of its own while the test calls the
 * client from outside it. What the client sends is read from the gateway and what it reports from
 * the handler, both in order of arrival, so a test must take earlier items before the one it is
 * about.
 */
#include "qxapi/Backend/Common/TimeUtil.h"
#include "tests/client/Session.h"

namespace QXAPI {
namespace {

using Quarrix::TimeUtil;

class Orders : public Session {
protected:
    static constexpr Timestamp_t NOW = 1000;

    // The override is static state that would outlive the fixture, so the destructor sets it back
    // to 0.
    Orders() { TimeUtil::setOverrideTime(NOW); }
    ~Orders() override { TimeUtil::setOverrideTime(0); }

    void SetUp() override {
        // Comes before the log-in, so that no heartbeat gets between the requests that the tests
        // read.
        client->setUseHeartbeat(false);
        logIn();
        startRun();
    }

    /// Sends an event of an order, and checks that the handler gets it, stamped.
    template <class Message>
    void deliver(OrderID_t orderID, const std::string& clOrdID, SequenceID_t sequenceID = 0) {
        Message message;
        message.contents.orderID = orderID;
        message.contents.clOrdID = clOrdID;
        message.contents.feedID = FEED;
        message.contents.sequenceID = sequenceID;
        gateway.send(message);
        // Filled in only after the send: the gateway's copy goes out without the stamp, so a match
        // proves that the client added it.
        message.contents.timeApiClient = NOW;
        EXPECT_EQ(handler.next<decltype(message.contents)>(), message.contents);
    }

    template <class Message>
    void expectEnds(bool ends) {
        // The message's ID serves as the order's text. Orders that do not end keep their text in
        // use, so each call on the same client needs a different one.
        const std::string name = std::to_string(Message::ID);
        const OrderID_t id = submit(name).second;
        deliver<Message>(id, name);
        // An ended order can't be cancelled and its text is free again; an open one is the
        // reverse. Exactly one of the two calls is therefore refused, and the callback taken last
        // shows which.
        EXPECT_EQ(client->cancelOrder("x", id), ends ? APIResult::INVALID_ORDERID : APIResult::OK) << name;
        EXPECT_EQ(submit(name).first, ends ? APIResult::OK : APIResult::DUPLICATE_CLIENT_ORDERID) << name;
        EXPECT_EQ(handler.next(), ends ? "onOrderCancelRejected" : "onOrderRejected");
    }

    const QXFloat na;
};

TEST_F(Orders, EachFormOfSubmissionPutsItsArgumentsInTheirPlaces) {
    // The result must carry the same order ID as the message, and the quote ID is compared apart
    // from the contents because it is a field of the message itself.
    const auto expectSent = [&](OrderResult result, const SubmitOrder& order, const char* quoteID) {
        EXPECT_EQ(result, OrderResult(APIResult::OK, order.orderID));
        SubmitOrderMessage expected;
        expected.contents = order;
        expected.quoteID = quoteID;
        EXPECT_EQ(gateway.next<SubmitOrderMessage>(), expected);
    };
    // Order IDs count up by one from FIRST_ORDER, so n is the number of orders submitted before
    // this one.
    const auto order = [](int n, const char* name, QXFloat stop, QXFloat maxShow, QXFloat minFill) {
        return SubmitOrder{FIRST_ORDER + n,
                           name,
                           NOW,
                           0,
                           0,
                           FEED,
                           MARKET,
                           Side::OFR,
                           "1",
                           "2",
                           OrderType::STOPLIMIT,
                           TimeInForce::IOC,
                           stop,
                           maxShow,
                           minFill};
    };
    constexpr auto TYPE = OrderType::STOPLIMIT;
    constexpr auto IOC = TimeInForce::IOC;

    expectSent(client->submitOrder("A", FEED, MARKET, Side::OFR, "1", "2", TYPE, IOC),
               order(0, "A", na, na, na), "");
    expectSent(client->submitOrder("B", FEED, MARKET, Side::OFR, "1", "2", "3", "4", TYPE, IOC, "q"),
               order(1, "B", "3", "4", na), "q");
    expectSent(client->submitOrder("C", FEED, MARKET, Side::OFR, "1", "2", "3", "4", "5", TYPE, IOC),
               order(2, "C", "3", "4", "5"), "");
    // A null quote ID is sent as an empty text, just as if it had been left out.
    expectSent(client->submitOrder("D", FEED, MARKET, Side::OFR, "1", "2", "3", "4", "5", TYPE, IOC, nullptr),
               order(3, "D", "3", "4", "5"), "");
}

TEST_F(Orders, ModificationsAndCancelsNameTheOrderByEitherText) {
    submit("A");
    // Takes the submission out of the way, so that the modification is the next message.
    gateway.next<SubmitOrderMessage>();
    const auto change = [](const char* from, const char* to, QXFloat minFill) {
        return ModifyOrder{
            FIRST_ORDER,     from, to, NOW, 0, 0, -1, -1, Side::BID, "1", "2", minFill, OrderType::MARKET,
            TimeInForce::GTC};
    };
    EXPECT_EQ(client->modifyOrder("A", "B", "1", "2"), OrderResult(APIResult::OK, FIRST_ORDER));
    EXPECT_EQ(gateway.next<ModifyOrderMessage>().contents, change("A", "B", na));
    // In this longer form the minimum fill comes before the last number: "3" lands in minFill, and
    // "2" goes where the fourth argument of the shorter form went. The null new text is sent as an
    // empty one.
    client->modifyOrder("B", nullptr, "1", "3", "2");
    EXPECT_EQ(gateway.next<ModifyOrderMessage>().contents, change("B", "", "3"));

    // The rename from A to B keeps the old text valid. Both lead to FIRST_ORDER, and the message
    // repeats the text that the caller used.
    for (const char* name : {"A", "B"}) {
        EXPECT_EQ(client->cancelOrder("x", name), APIResult::OK);
        EXPECT_EQ(gateway.next<CancelOrderMessage>().contents,
                  (CancelOrder{FIRST_ORDER, "x", 0, 0, name, NOW}));
    }
    // A cancel by number leaves the order's text empty in the message.
    EXPECT_EQ(client->cancelOrder(nullptr, FIRST_ORDER), APIResult::OK);
    EXPECT_EQ(gateway.next<CancelOrderMessage>().contents, (CancelOrder{FIRST_ORDER, "", 0, 0, "", NOW}));
    // Feed 40 was not among the feeds of the log-in, yet the request is sent: cancelAll() does not
    // check the feed that it is given.
    EXPECT_EQ(client->cancelAll(40, "y"), APIResult::OK);
    EXPECT_EQ(gateway.next<CancelAllOrderMessage>().contents, (CancelAllOrder{"y", false, NOW, 0, 0, 40}));
    EXPECT_EQ(client->cancelOrder("x", ""), APIResult::INVALID_ORDERID) << "a null text is not remembered";
}

TEST_F(Orders, LocalRejectionsReachTheHandlerAndForgetNothing) {
    const auto rejection = [](const char* name, FeedID_t feed, MarketID_t market, RejectReason::Type reason) {
        return OrderRejected{-1, -1, name, "", 0, 0, 0, NOW, feed, market, reason};
    };
    const auto cancelRejection = [](OrderID_t id, const char* name) {
        return OrderCancelRejected{
            -1, id, name, "", "x", "", 0, 0, 0, NOW, -1, -1, CancelRejectReason::UNKNOWN_ORDER};
    };
    const auto submitTo = [&](FeedID_t feed, MarketID_t market) {
        return client->submitOrder("", feed, market, Side::BID, "1", "1", OrderType::LIMIT, TimeInForce::GTC);
    };
    // A wrong feed or market is told by the result alone. A callback for either would be taken in
    // the loop below, ahead of the first duplicate, and fail it.
    EXPECT_EQ(submitTo(4, MARKET), OrderResult(APIResult::INVALID_FEED, 0));
    EXPECT_EQ(submitTo(FEED, 4), OrderResult(APIResult::INVALID_MARKET, 0));

    submit("A");
    // The empty text is refused as a duplicate too, although no order was accepted under it.
    for (const char* name : {"A", "A", ""}) {
        EXPECT_EQ(submit(name), OrderResult(APIResult::DUPLICATE_CLIENT_ORDERID, 0));
        EXPECT_EQ(handler.next<OrderRejected>(),
                  rejection(name, FEED, MARKET, RejectReason::DUPLICATE_ORDER));
    }
    // The rejection of a modification names the new text, not the unknown one, and has -1 for the
    // feed and the market, as no order was found to take them from.
    EXPECT_EQ(client->modifyOrder("unknown", "A", "1", "1"), OrderResult(APIResult::INVALID_ORDERID, 0));
    EXPECT_EQ(handler.next<OrderRejected>(), rejection("A", -1, -1, RejectReason::UNKNOWN_ORDER));
    EXPECT_EQ(client->cancelOrder("x", "unknown"), APIResult::INVALID_ORDERID);
    EXPECT_EQ(handler.next<OrderCancelRejected>(), cancelRejection(-1, "unknown"));
    // A cancel by number reports that number with an empty text, whereas the cancel by text above
    // reports the text with -1 as the number.
    EXPECT_EQ(client->cancelOrder("x", 77), APIResult::INVALID_ORDERID);
    EXPECT_EQ(handler.next<OrderCancelRejected>(), cancelRejection(77, ""));

    // A is still known by its text after all these refusals, and still means the first order, so
    // the refused duplicates did not replace its entry.
    EXPECT_EQ(client->cancelOrder("x", "A"), APIResult::OK);
    gateway.next<SubmitOrderMessage>();
    EXPECT_EQ(gateway.next<CancelOrderMessage>().contents.orderID, FIRST_ORDER);
}

TEST_F(Orders, OnlyARejectionACancellationAndCompletionEndAnOrder) {
    // The four events that leave an order open come first. Each leaves its order on the client,
    // which does not disturb the later calls, since they use other texts and numbers.
    expectEnds<OrderReceivedMessage>(false);
    expectEnds<OrderSubmittedMessage>(false);
    expectEnds<TradeCaptureMessage>(false);
    expectEnds<OrderCancelRejectedMessage>(false);
    expectEnds<OrderRejectedMessage>(true);
    expectEnds<OrderCanceledMessage>(true);
    expectEnds<OrderDoneMessage>(true);
}

TEST_F(Orders, EventsOnlyRaiseAFeedsSequenceNumberButTheGatewayMayLowerIt) {
    // The value before any event of the feed has been seen.
    EXPECT_EQ(client->getSequenceID(FEED), -2);
    deliver<OrderReceivedMessage>(1, "A", 100);
    // 90 is below the 100 already reached, so the number stays where it is.
    deliver<TradeCaptureMessage>(1, "A", 90);
    EXPECT_EQ(client->getSequenceID(FEED), 100);

    LastSequenceIDMessage last;
    last.feedID = FEED;
    last.sequenceID = 50;
    // This message causes no callback to wait for, hence the settling. The lowered number must
    // then also survive a new log-in.
    sendAndSettle(last);
    loseConnectionAndLogInAgain(SessionID{6});
    EXPECT_EQ(client->getSequenceID(FEED), 50);

    DropCopyMessage copy;
    copy.contents.feedID = FEED;
    copy.contents.sequenceID = 51;
    copy.origFeedSequenceID = 8;
    // A drop copy counts as an event of its feed, so 51 raises the 50, and it also sets the
    // separate number of the original feed.
    gateway.send(copy);
    EXPECT_EQ(handler.next<DropCopy>().timeApiClient, NOW);
    EXPECT_EQ(client->getSequenceID(FEED), 51);
    EXPECT_EQ(client->getOrigFeedSequenceID(), 8);
}

TEST_F(Orders, AnEarlierLoginsOrderIsNotTakenForTheOneThatHasItsNumberNow) {
    submit("old");
    // Session 5 again, so order numbers restart at FIRST_ORDER and the next order gets the number
    // that "old" had.
    loseConnectionAndLogInAgain(SessionID{5});
    EXPECT_EQ(client->cancelOrder("x", FIRST_ORDER), APIResult::INVALID_ORDERID);
    // The number is forgotten with the log-in but the text is not: "old" stays taken, and a cancel
    // by it is refused rather than sent for the new order.
    EXPECT_EQ(submit("old").first, APIResult::DUPLICATE_CLIENT_ORDERID);
    EXPECT_EQ(submit("new"), OrderResult(APIResult::OK, FIRST_ORDER));
    EXPECT_EQ(client->cancelOrder("x", "old"), APIResult::INVALID_ORDERID);
    for (const char* callback : {"onOrderCancelRejected", "onOrderRejected", "onOrderCancelRejected"}) {
        EXPECT_EQ(handler.next(), callback);
    }

    // The event carries the shared number with the earlier text. It must free "old" and leave
    // "new" open, so the number alone can't decide which order has ended.
    deliver<OrderDoneMessage>(FIRST_ORDER, "old");
    EXPECT_EQ(client->cancelOrder("x", "new"), APIResult::OK);
    EXPECT_EQ(submit("old").first, APIResult::OK);
}

TEST_F(Orders, AFailedSendKeepsTheTextAndAConnectDropsUndeliveredRejections) {
    client->stop();
    endOfRun();
    // The order gets its number although it could not be sent, and its text stays in use, so the
    // second attempt counts as a duplicate.
    EXPECT_EQ(submit("A"), OrderResult(APIResult::IS_STOPPING, FIRST_ORDER));
    EXPECT_EQ(submit("A").first, APIResult::DUPLICATE_CLIENT_ORDERID);

    client->close();
    logIn();
    // No loop was running to deliver the rejection of the duplicate. If the new connection had
    // kept it, this call would hand it over and it would follow the onStop of the first run.
    client->processEvents(&handler);
    EXPECT_EQ(handler.drain(), "onStop");
}

}  // namespace
}  // namespace QXAPI
