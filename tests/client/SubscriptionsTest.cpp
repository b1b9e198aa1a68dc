/*
 * Checks what a client does with the feeds it is offered: how it looks them up and merges changes,
 * which subscriptions it refuses or sends, and what it sends again after a reconnect. Most tests
 * log in with three feeds in the order 7, 3, 5, which differs from ascending order so that the two
 * can be told apart. The last two tests follow market data and heartbeats from the gateway to the
 * handler.
 */
#include "qxapi/Backend/Common/TimeUtil.h"
#include "tests/client/Session.h"

namespace QXAPI {
namespace {

using testing::ElementsAre;

/// Feed 7 has market data only, feed 3 has everything, feed 5 has trading only.
class Subscriptions : public Session {
protected:
    void logInWithThreeFeeds() {
        // Each flag is the number of a bit, hence the shift. Feed 3 keeps the flags that
        // makeFeed() gives it.
        feeds[0].flags = 1 << FeedFlag::MARKET_DATA;
        feeds[2].flags = 1 << FeedFlag::TRADING;
        ASSERT_EQ(connectWhile([&] { gateway.acceptLogin(SessionID{5}, feeds); }), APIResult::OK);
    }

    /// Fails if the client has sent anything that the test has not read.
    void expectNothingMore() {
        // This request serves as a marker: anything sent earlier and still unread would be taken
        // in its place and fail the check.
        client->unregisterMarketComb(99);
        EXPECT_EQ(gateway.next<BatchUnregisterMessage>().batchDefID, 99);
    }

    std::vector<APIFeed> feeds{makeFeed(7, {1}), makeFeed(3, {12, 2}), makeFeed(5, {4})};
};

TEST_F(Subscriptions, ALaterConfigurationAddsMarketsInFrontAndChangesNothingElse) {
    logInWithThreeFeeds();
    ConfigMessage config;
    // Market 9 is new to feed 3 and market 2 is known. Market 12 is left out, which must not
    // remove it.
    config.feedsList = {makeFeed(3, {9, 2})};
    config.feedsList[0].name = "renamed";
    config.feedsList[0].marketList[1].name = "newer";
    gateway.send(config);
    // No run has been started, so the configuration is handled here on the test's own thread.
    processNextEvents();

    int count = 0;
    const APIFeed* const all = client->getFeeds(count);
    ASSERT_EQ(count, 3);
    EXPECT_THAT((std::vector{all[0].feedID, all[1].feedID, all[2].feedID}), ElementsAre(7, 3, 5));
    EXPECT_EQ(client->getFeedByID(3), &all[1]);
    // The feed keeps its first name although the configuration calls it "renamed", while the known
    // market 2 does take its new name.
    EXPECT_EQ(client->getFeedByName("F3"), &all[1]);
    EXPECT_EQ(client->getMarketByName(all[1], "M9"), &all[1].marketList[0]);
    EXPECT_EQ(client->getMarketByID(all[1], 2)->name, "newer");
    EXPECT_EQ(client->subscribeMD(3, 9), APIResult::OK);

    EXPECT_EQ(client->getFeedByID(4), nullptr);
    EXPECT_EQ(client->getFeedByName(nullptr), nullptr);
    // Market 12 exists, but under feed 3. A lookup stays within the feed that it is given.
    EXPECT_EQ(client->getMarketByID(all[0], 12), nullptr);
}

TEST_F(Subscriptions, WhatTheFeedsDoNotOfferIsRefusedWithoutSending) {
    EXPECT_EQ(client->cancelAll("x"), APIResult::OK) << "there has never been a feed";
    logInWithThreeFeeds();
    // The checks go from feed to market to kind of feed. Feed 5 has no market data either way, but
    // with market 12 it is the market that is reported, and only its own market 4 gets as far as
    // the last check.
    const std::tuple<FeedID_t, MarketID_t, Result> data[] = {
        {4, 12, APIResult::INVALID_FEED},
        {7, 12, APIResult::INVALID_MARKET},
        {5, 12, APIResult::INVALID_MARKET},
        {5, 4, APIResult::INVALID_MARKETDATA_FEED},
    };
    for (const auto& [feed, market, refusal] : data) {
        EXPECT_EQ(client->subscribeMD(feed, market), refusal);
        EXPECT_EQ(client->unsubscribeMD(feed, market), refusal);
    }
    EXPECT_EQ(client->subscribeOF(7), APIResult::INVALID_TRADING_FEED);
    EXPECT_EQ(client->unsubscribeOF(4), APIResult::INVALID_FEED);

    const MarketID_t markets[] = {12, 1};
    // An empty list has a result of its own. The other refusals are for market 1, which feed 3
    // lacks, for an unknown feed and for a null list.
    EXPECT_EQ(client->registerMarketComb(3, markets, 0), std::pair(APIResult::INVALID_BATCHID, -1));
    EXPECT_EQ(client->registerMarketComb(3, markets, 2), std::pair(APIResult::INVALID_PARAMETER, -1));
    EXPECT_EQ(client->registerMarketComb(4, markets, 1), std::pair(APIResult::INVALID_PARAMETER, -1));
    EXPECT_EQ(client->registerMarketComb(3, nullptr, 1), std::pair(APIResult::INVALID_PARAMETER, -1));
    // This test request is handled without the gateway, so it must not show up there either.
    client->test(APITest::INVOKE_EVENT_REPORT);
    expectNothingMore();
    // The first ID is still free: refused registrations use none up.
    EXPECT_EQ(client->registerMarketComb(3, markets, 1), std::pair(APIResult::OK, 1));
}

TEST_F(Subscriptions, EachRequestReachesTheGatewayAsItsMessage) {
    // nextMessage() returns whatever comes, so a heartbeat would be taken for a request.
    client->setUseHeartbeat(false);
    logInWithThreeFeeds();
    const auto expectSent = [&](const std::string& text) { EXPECT_EQ(textOf(*gateway.nextMessage()), text); };

    client->subscribeMD(3, 12, "s1");
    expectSent(
        R"(<SubscribeMessage (sub=(apiType=MARKETDATA feedID=3 marketID=12) clSubID="s1" sticky=F sessionID=0 timestamp=0)>)");
    // A trading subscription is for the whole feed and goes out with market 0.
    client->subscribeOF(5);
    expectSent(
        R"(<SubscribeMessage (sub=(apiType=TRADING feedID=5 marketID=0) clSubID="" sticky=F sessionID=0 timestamp=0)>)");
    client->unsubscribeMD(3, 12);
    expectSent(
        R"(<UnsubscribeMessage (sub=(apiType=MARKETDATA feedID=3 marketID=12) clSubID="" sessionID=0 timestamp=0)>)");
    client->unsubscribeOF(5, "s2");
    expectSent(
        R"(<UnsubscribeMessage (sub=(apiType=TRADING feedID=5 marketID=0) clSubID="s2" sessionID=0 timestamp=0)>)");
    client->unsubscribeAll();
    expectSent(R"(<UnsubscribeAllMessage (clSubID="" sessionID=0 timestamp=0)>)");
    // Unlike a subscription, a snapshot request is not checked against the feeds: neither 40 nor
    // 41 was offered.
    client->requestSnapshot(40, 41);
    expectSent("<RequestSnapshotMessage (feedID=40 markets=[41] streamID=0)>");
    client->replay(3, 10, 20);
    expectSent("<ReplayMessage (feedID=3 first=10 last=20 userID=0)>");
    const MarketID_t markets[] = {2, 12};
    client->registerMarketComb(3, markets, 2);
    expectSent("<BatchRegisterMessage (feedID=3 marketIDList=[2 12] batchDefID=1)>");
    client->log(nullptr);
    expectSent(R"(<InsertLogMessage (description="" level=LOGINFO)>)");
    client->log("hi", LogLevel::LOGWARN);
    expectSent(R"(<InsertLogMessage (description="hi" level=LOGWARN)>)");
    client->test(APITest::TEST_FULL_BUFFER);
    expectSent("<TestMessage (test=TEST_FULL_BUFFER)>");

    EXPECT_EQ(client->subscribeAllMD(), APIResult::OK);
    // One request for each market, in the order of the log-in. Feed 5 is passed over because it
    // has no market data.
    for (const auto& [feed, market] : {std::pair(7, 1), {3, 12}, {3, 2}}) {
        EXPECT_EQ(gateway.next<SubscribeMessage>().sub, (Subscription{APIType::MARKETDATA, feed, market}));
    }
    EXPECT_EQ(client->cancelAll("x"), APIResult::OK);
    // Here the feeds come in ascending order, and feed 7 is included although it has no trading.
    for (const FeedID_t feed : {3, 5, 7}) {
        EXPECT_EQ(gateway.next<CancelAllOrderMessage>().contents.feedID, feed);
    }
    expectNothingMore();
}

TEST_F(Subscriptions, StickyOnesAreSentAgainAfterEachReconnectIfAskedFor) {
    startLog();
    logInWithThreeFeeds();
    // The second argument set to false is what lets the sticky subscriptions outlast a reconnect.
    client->setStickySubscriptions(true, false);
    client->subscribeMD(3, 12, "kept");
    client->subscribeOF(5, "kept too");
    client->subscribeMD(7, 1);
    client->subscribeMD(3, 2);
    // Unsubscribing also ends the stickiness, so feed 7 must not come back.
    client->unsubscribeMD(7, 1);
    client->setStickySubscriptions(false);
    // Asking for 3 and 2 again with stickiness off takes that pair off the sticky list, which
    // leaves two of the four.
    client->subscribeMD(3, 2);
    // Reads the five subscriptions and the one unsubscription. Heartbeats are on in this test and
    // are not counted.
    for (int request = 0; request < 6;) {
        request += gateway.nextMessage()->getMsgType() != RuThereMessage::ID ? 1 : 0;
    }
    startRun();
    expectNothingMore();

    for (const int session : {6, 7}) {
        loseConnectionAndLogInAgain(SessionID{session});
        // The trading subscription is sent first, though it was asked for second.
        for (const char* name : {"kept too", "kept"}) {
            const auto request = gateway.next<SubscribeMessage>();
            EXPECT_EQ(request.clSubID, name);
            EXPECT_TRUE(request.sticky);
        }
        expectNothingMore();
    }
    // Clears the whole sticky list, so the third reconnect sends nothing.
    client->unsubscribeAll();
    loseConnectionAndLogInAgain(SessionID{8});
    // Sticky subscriptions go out only after onConnect, so the loop has to get past that point
    // before the absence of any means something.
    sendAndSettle(JsonFromServer());
    expectNothingMore();

    // The run has to be over before logText() shuts the library down.
    client->stop();
    endOfRun();
    EXPECT_THAT(logText(),
                testing::AllOf(testing::HasSubstr("Sending duplicate subscription for stickied 3%2."),
                               testing::HasSubstr("Sticky resubscribe: 2")));
}

TEST_F(Subscriptions, ByDefaultAReconnectForgetsStickyOnes) {
    logIn();
    // Without the second argument, the list is dropped at the reconnect.
    client->setStickySubscriptions(true);
    client->subscribeMD(FEED, MARKET);
    startRun();
    loseConnectionAndLogInAgain(SessionID{6});
    sendAndSettle(JsonFromServer());
    expectNothingMore();
}

TEST_F(Subscriptions, AStickyOneThatAStopKeptFromBeingSentGoesOutInTheNextRun) {
    logIn();
    client->setStickySubscriptions(true, false);
    client->subscribeMD(FEED, MARKET);
    // Stops the client inside onConnect, which is before the sticky subscriptions are sent. The
    // hook is set before the run because the loop reads it without a lock.
    handler.hook = [](const std::string& callback, QXClient& c) {
        EXPECT_TRUE(callback != "onConnect" || c.stop() == APIResult::OK);
    };
    startRun();
    loseConnectionAndLogInAgain(SessionID{6});
    EXPECT_EQ(endOfRun(), APIResult::OK);
    // The stopped run ends without any other callback, and the subscription stays pending for the
    // run that follows.
    EXPECT_EQ(handler.drain(), "onStop");

    startRun();
    EXPECT_EQ(gateway.next<SubscribeMessage>().sub.marketID, MARKET);
}

TEST_F(Subscriptions, AViewArrivesStampedAndKeepsNothingOfTheOneBefore) {
    logIn();
    startRun();
    MktDataMessage message;
    // The number of lines falls, reaches zero and rises again, so lines left over from an earlier
    // view would show.
    for (const size_t lines : {3, 1, 0, 2}) {
        message.mvd.fmID = {MARKET, FEED};
        message.mvd.mdEntryList.assign(lines, MDEntry{"1.0875", QXFloat(lines)});
        // Later messages leave this field empty, so the text must not turn up again in a line
        // whose storage is reused.
        if (lines == 3) {
            message.mvd.mdEntryList[0].components = "only in the first";
        }
        const Timestamp_t before = Quarrix::TimeUtil::now();
        gateway.send(message);
        MarketView view = handler.next<MarketView>();
        // Checks the stamp and sets it to 0 in one step, so that the rest can be compared with the
        // message, which has none.
        EXPECT_GE(std::exchange(view.timeApiClient, 0), before);
        EXPECT_EQ(view, message.mvd);
    }
}

TEST_F(Subscriptions, AHeartbeatsMaskStandsForTheFeedsInAscendingOrder) {
    logInWithThreeFeeds();
    startRun();
    HeartbeatMessage heartbeat;
    heartbeat.contents.timeApiServer = 77;
    // Bit 0 stands for feed 3, bit 1 for feed 5 and bit 2 for feed 7. 5 is binary 101 and gives 3
    // and 7; -2 has all bits but the lowest and gives 5 and 7, the bits beyond the third feed
    // being ignored.
    for (const auto& [mask, active] : {std::pair(5, std::vector{3, 7}), {-2, {5, 7}}}) {
        heartbeat.feedSeqID = mask;
        gateway.send(heartbeat);
        EXPECT_EQ(handler.next<Heartbeat>(), (Heartbeat{77, active}));
    }
    // A list in the message itself wins over the mask, which is still -2 here, and is passed on
    // unchecked, although there is no feed 42.
    heartbeat.contents.activeFeeds = {42};
    gateway.send(heartbeat);
    EXPECT_EQ(handler.next<Heartbeat>(), heartbeat.contents);
}

}  // namespace
}  // namespace QXAPI
