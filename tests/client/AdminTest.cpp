/*
 * Plays a gateway against an administrative client and against a plain one, and compares the
 * callbacks that result. The helpers build one long run of frames and the matching list of
 * callback names, so the two must be changed together and kept in the same order. The tests send
 * these frames during a run or ahead of the log-in verdict, which decides whether a handler gets
 * to see them.
 */
#include "qxapi/client/QXAdmin.h"
#include "qxapi/generated/api/MsgFactory.h"
#include "tests/client/Session.h"

namespace QXAPI {
namespace {

struct AdminRecorder : BasicRecorder<QXAdminHandler, QXAdmin> {
    void onLockResponse(const LockResponse& x, QXClient& c) override { note(__func__, x, c); }
};

/// One frame of every type that has a callback, and the callbacks in the same order.
std::string oneOfEachEvent() {
    std::string frames;
    for (const MsgType_t id :
         {HeartbeatMessage::ID, SubscriptionEventMessage::ID, MktDataMessage::ID, EventReportMessage::ID,
          DateRolloverMessage::ID, OrderReceivedMessage::ID, OrderRejectedMessage::ID,
          OrderSubmittedMessage::ID, OrderCanceledMessage::ID, OrderCancelRejectedMessage::ID,
          TradeCaptureMessage::ID, OrderDoneMessage::ID, DropCopyMessage::ID, ReplayDoneMessage::ID}) {
        frames += Gateway::frame(*MsgFactory::createMessage(id));
    }
    // Two entries in one message make two callbacks, which is why the expected list ends with
    // onBatchComplete twice: 14 frames from the loop and this one give 16 names.
    BatchesCompletedMessage batches;
    batches.batchesCompleted = {1, 1};
    return frames + Gateway::frame(batches);
}

const std::string EACH_CALLBACK =
    "onHeartbeat onSubscriptionEvent onMarketData onEventReport onDateRollover onOrderReceived "
    "onOrderRejected "
    "onOrderSubmitted onOrderCanceled onOrderCancelRejected onTradeCapture onOrderDone onDropCopy "
    "onReplayDone "
    "onBatchComplete onBatchComplete";

using Admin = Session;

TEST_F(Admin, EveryCallbackReachesTheAdministrativeHandler) {
    // open does not return before the log-in is answered, so the gateway's part needs its own
    // thread. Calling get on it afterwards also rethrows what failed there.
    auto played = std::async(std::launch::async, [&] { acceptLogin(); });
    QXAdmin* const admin = QXAdmin::open("root", "s3cret", Gateway::HOST, gateway.port());
    client.reset(admin);
    played.get();
    EXPECT_EQ(admin->run(nullptr), APIResult::INVALID_PARAMETER);
    EXPECT_EQ(admin->allowClientsToConnect(), APIResult::NOT_IMPLEMENTED);

    AdminRecorder recorder;
    recorder.hook = [&](const std::string& callback, QXClient& c) {
        EXPECT_EQ(&c, admin);
        // The short circuit calls stop in onConnect and in no other callback, so the run ends
        // right after the reconnect.
        EXPECT_TRUE(callback != "onConnect" || c.stop() == APIResult::OK);
    };
    EXPECT_EQ(admin->lockUser("r1", "trader7", true), APIResult::OK);
    EXPECT_EQ(gateway.next<LockUserMessage>().contents, (LockUser{"r1", true, "trader7"}));
    // The frames are sent before run begins and wait in the connection. Ending the output behind
    // them makes the client read them all first and then see the loss.
    gateway.sendBytes(oneOfEachEvent() + Gateway::frame(LockResponseMessage()));
    gateway.endOutput();
    // Reads until the client has closed the old connection, then answers its second log-in while
    // run is busy on the test's thread.
    played = std::async(std::launch::async, [&] {
        while (gateway.nextMessage()) {
        }
        acceptLogin();
    });

    EXPECT_EQ(admin->run(&recorder), APIResult::OK);
    EXPECT_EQ(recorder.drain(), "onStart " + EACH_CALLBACK + " onLockResponse onDisconnect onConnect onStop");
}

TEST_F(Admin, APlainClientReportsWhatHasNoCallbackOnStandardError) {
    logIn();
    startRun();
    testing::internal::CaptureStderr();
    // Five types are sent but three lines are expected: TradeLimitDataMessage and JsonFromServer
    // print nothing.
    for (const MsgType_t id : {TradeLimitDataMessage::ID, RiskResponseMessage::ID, LockResponseMessage::ID,
                               JsonFromServer::ID, TestMessage::ID}) {
        sendAndSettle(*MsgFactory::createMessage(id));
    }
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        R"(Handler not implemented for: <RiskResponseMessage ( contents=( clRequestID=""
                                  limitStatus=[  ]
                                  usageStatus=[  ] )
                       numRemainingMessages=0 )>)"
        "\n"
        R"(Handler not implemented for: <LockResponseMessage ( contents=( clRequestID=""  status=  reason="" ) )>)"
        "\nHandler not implemented for: <TestMessage ( test=NONE )>\n");
}

TEST_F(Admin, EventsThatComeWithTheVerdictFindNoHandlerButAreAccountedFor) {
    const auto script = [&] {
        gateway.accept();
        // One write puts the events ahead of the verdict, so the client reads them while connect
        // is still waiting and no handler has been passed in.
        gateway.sendBytes(oneOfEachEvent() + Gateway::frame(Gateway::verdict(ConnectionResponse::SUCCESS)));
    };
    EXPECT_EQ(connectWhile(script), APIResult::OK);
    EXPECT_EQ(client->getSequenceID(0), 0);
    // The events are not kept for later: the first handler to come along gets none of them.
    client->processEvents(&handler);
    EXPECT_EQ(handler.drain(), "");
}

}  // namespace
}  // namespace QXAPI
