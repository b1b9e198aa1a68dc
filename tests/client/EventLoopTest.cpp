/*
 * Drives a client's event loop, either on its own thread through run or step by step through
 * processEvents, against a gateway that the test plays by hand. A typical test logs in, starts a
 * run, sends frames or cuts the connection, and compares the recorded callbacks and the run's
 * result with what it expects. Something has to end a run before endOfRun can give that result: a
 * stop, an error or a throwing handler. Hooks on the handler let a test act inside a callback, on
 * the loop's thread. Some tests also move the clock in TimeUtil, which is shared by the whole
 * process.
 */
#include <poll.h>
#include <pthread.h>

#include <csignal>

#include "qxapi/Backend/Common/TimeUtil.h"
#include "tests/client/Session.h"
#include "tests/support/Hex.h"

namespace QXAPI {
namespace {

using Quarrix::TimeUtil;
using Testing::fromHex;
using testing::HasSubstr;
using EventLoop = Session;

// The id comes back through onBatchComplete, so a test can tell by number which frames were
// delivered and in what order.
std::string batchFrame(int id) {
    BatchesCompletedMessage message;
    message.batchesCompleted = {id};
    return Gateway::frame(message);
}

ImHereMessage probeAnswer(int number, Timestamp_t sent) {
    ImHereMessage answer;
    answer.dpdSeqNo = number;
    answer.timeApiClient = sent;
    return answer;
}

// Looks at the wake pipe alone, not at the socket, and with a timeout of zero, so it neither
// blocks nor consumes anything.
bool hasWork(QXClient& client) {
    pollfd wakePipe{-1, POLLIN, 0};
    int socket = -1;
    client.get(socket, wakePipe.fd);
    return ::poll(&wakePipe, 1, 0) == 1;
}

TEST_F(EventLoop, RunsUntilAnotherThreadStopsIt) {
    client->setUseHeartbeat(false);
    EXPECT_EQ(client->stop(), APIResult::NOT_RUNNING);
    // The client is not connected yet either, so the check of the handler comes before that of the
    // connection.
    EXPECT_EQ(client->run(nullptr), APIResult::INVALID_PARAMETER);
    logIn();
    startRun();
    EXPECT_TRUE(client->isRunning());
    EXPECT_EQ(client->connect(), APIResult::IS_RUNNING);
    EXPECT_EQ(client->close(), APIResult::IS_RUNNING);

    EXPECT_EQ(client->stop(), APIResult::OK);
    EXPECT_EQ(client->wait(), APIResult::OK);
    EXPECT_EQ(handler.drain(), "onStop");
    EXPECT_FALSE(client->isRunning());
    EXPECT_EQ(endOfRun(), APIResult::OK);

    // A stop outlasts the run it ended: requests are still turned down, while close works and
    // sends its message.
    EXPECT_EQ(submit("A").first, APIResult::IS_STOPPING);
    EXPECT_EQ(client->close(), APIResult::OK);
    gateway.next<ClientDisconnectMessage>();
}

TEST_F(EventLoop, ARunOnAnotherThreadWaitsForTheOneUnderWay) {
    client->setUseHeartbeat(false);
    logIn();
    startRun();
    Recorder second;
    auto waiting = std::async(std::launch::async, [&] { return client->run(&second); });
    // From another thread a second run blocks instead of failing with IS_RUNNING. The one stop
    // below must end the first run and leave the second alive.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);

    client->stop();
    EXPECT_EQ(handler.next(), "onStop");
    EXPECT_EQ(endOfRun(), APIResult::OK);
    EXPECT_EQ(second.next(), "onStart");
    gateway.sendBytes(batchFrame(1));
    EXPECT_EQ(second.next<int>(), 1);
    client->stop();
    EXPECT_EQ(waiting.get(), APIResult::OK);
    EXPECT_EQ(second.drain(), "onStop");
    EXPECT_EQ(handler.drain(), "");
}

TEST_F(EventLoop, CutsFramesByTheirLengthHoweverTheBytesArrive) {
    logIn();
    const std::string frame = batchFrame(1);
    for (const char byte : frame) {
        // The check comes before the next byte is sent, so it covers each incomplete prefix. The
        // callback after the last byte is left for the line behind the loop.
        EXPECT_EQ(handler.drain(), "");
        gateway.sendBytes({&byte, 1});
        EXPECT_EQ(processNextEvents(), APIResult::OK);
    }
    EXPECT_EQ(handler.next<int>(), 1);

    // The length comes first, low byte first, and does not count its own two bytes: 0x8000 is
    // 32768, and 14 bytes here plus 32756 of filler make 32770. The message ends long before the
    // filler does, so the next frame is found by the length and not by where decoding stopped.
    const std::string longest =
        fromHex("00 80 52 D0 00 00 00 00 00 00 00 00 01 04") + std::string(32756, '\xFF');
    startRun();
    gateway.sendBytes(longest + batchFrame(3) + batchFrame(4));
    for (const int id : {2, 3, 4}) {
        EXPECT_EQ(handler.next<int>(), id);
    }
}

TEST_F(EventLoop, RubbishEndsTheRunWithoutAReconnect) {
    const std::string stamp = " 00 00 00 00 00 00 00 00 ";
    // Two bytes of type and eight of stamp make 10, so a length of 9 cannot hold them, and 0x8001
    // is one more than the longest frame accepted above.
    const std::string frames[] = {
        "09 00 52 D0" + stamp,            // too short
        "01 80 52 D0" + stamp,            // too long
        "0A 00 52 D0" + stamp,            // no body
        "0B 00 09 F2" + stamp + "00",     // no such type
        "0C 00 52 D0" + stamp + "02 02",  // its last element would come from the next frame
    };
    for (const std::string& rubbish : frames) {
        logIn();
        startRun();
        gateway.sendBytes(batchFrame(1) + fromHex(rubbish) + batchFrame(2));
        EXPECT_EQ(endOfRun(), APIResult::PROTOCOL_ERROR) << rubbish;
        // The frame ahead of the rubbish is delivered and the one behind it is not. Without an
        // onDisconnect there was no attempt to reconnect.
        EXPECT_EQ(handler.drain(), "onBatchComplete onStop");

        gateway.sendBytes(batchFrame(3));  // for all that the client knows, the middle of a frame
        while (hasWork(*client)) {
            client->processEvents(&handler);
        }
        // The loop above may not run at all, as it asks the wake pipe and not the socket. This
        // call makes sure that the client has had a chance to misread the new frame.
        client->processEvents(&handler);
        EXPECT_EQ(handler.drain(), "");
        client->close();
    }
}

TEST_F(EventLoop, LogsInAgainAfterEachLossUntilAnAttemptFails) {
    client->setUseHeartbeat(false);
    logIn();
    startRun();
    // The whole frame has 14 bytes, so the last one is missing.
    gateway.sendBytes(batchFrame(1).substr(0, 13));  // a torn frame must not run into the next connection
    loseConnectionAndLogInAgain(SessionID{6});
    // The session number sits above a 40-bit counter that starts again at 0 with the new log-in,
    // so the first id is 6 * 2^40 = 6597069766656.
    EXPECT_EQ(submit("A"), OrderResult(APIResult::OK, OrderID_t{6} << 40));
    // Takes the order off the connection, or the check for its end below would find this message
    // instead.
    gateway.next<SubmitOrderMessage>();

    client->test(APITest::FORCE_LOCAL_DISCONNECT);
    EXPECT_FALSE(gateway.nextMessage());
    loseConnectionAndLogInAgain(SessionID{7});

    // The order matters: if the gateway hung up while still listening, the client could connect
    // again before the port was closed.
    gateway.stopListening();
    gateway.hangUp();
    EXPECT_EQ(endOfRun(), APIResult::SOCKERR_CONNECT);
    EXPECT_EQ(handler.drain(), "onDisconnect onStop");
    EXPECT_FALSE(client->isConnected());
}

TEST_F(EventLoop, AWriteErrorInACallbackLeadsToAReconnectToo) {
    logIn();
    // The connection is cut on the loop's own thread just before a request is written, so a failed
    // write reveals the loss and not a failed read.
    handler.hook = [&](const std::string& callback, QXClient& c) {
        if (callback == "onStart") {
            c.test(APITest::FORCE_LOCAL_DISCONNECT);
            EXPECT_EQ(submit("A").first, APIResult::SOCKERR_WRITING);
        }
    };
    startRun();
    loseConnectionAndLogInAgain(SessionID{6});
}

TEST_F(EventLoop, AStopEndsTheRunAtAnyStageOfAReconnect) {
    client->setUseHeartbeat(false);
    const auto expectStopped = [&] {
        EXPECT_EQ(endOfRun(), APIResult::SOCKERR_CLOSED);
        EXPECT_FALSE(client->isConnected());
    };

    logIn();
    // The first stage: the stop comes before the client has tried to connect again, so the gateway
    // must not see a caller.
    handler.hook = [](const std::string& callback, QXClient& c) {
        EXPECT_TRUE(callback != "onDisconnect" || c.stop() == APIResult::OK);
    };
    startRun();
    gateway.hangUp();
    expectStopped();
    EXPECT_EQ(handler.drain(), "onDisconnect onStop");
    EXPECT_FALSE(gateway.hasCaller());

    logIn();
    handler.hook = nullptr;
    startRun();
    // The second stage: the new connection is up and the log-in has been read, but no verdict is
    // sent, so the client is waiting for one when the stop comes.
    gateway.accept();
    gateway.readLogin();
    EXPECT_EQ(submit("A").first, APIResult::INVALID_FEED) << "the last session's feeds are gone";
    EXPECT_EQ(client->cancelAll(FEED, "x"), APIResult::NOT_CONNECTED);
    EXPECT_EQ(client->cancelAll("x"), APIResult::NOT_CONNECTED) << "its orders may not be gone";
    EXPECT_EQ(client->stop(), APIResult::OK);
    expectStopped();
    EXPECT_EQ(handler.drain(), "onDisconnect onStop");
}

TEST_F(EventLoop, AStopEndsAReconnectThatHangsInTheTcpHandshake) {
    Gateway busy(0);
    aimAt(Gateway::HOST, busy.port());
    client->setUseHeartbeat(false);
    ASSERT_EQ(connectWhile([&] { busy.acceptLogin(SessionID{5}); }), APIResult::OK);
    // This client takes up the place in the queue and then waits for an answer, since nobody
    // accepts it. That is why its connect runs on another thread.
    QXClient other("other", "", Gateway::HOST, busy.port());
    auto othersLogin = std::async(std::launch::async, [&] { return other.connect(); });
    // That fills the queue, and further handshakes get no answer.
    ASSERT_TRUE(busy.hasCaller(Gateway::PATIENCE));

    startRun();
    busy.hangUp();
    EXPECT_EQ(handler.next(), "onDisconnect");
    EXPECT_EQ(running.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    client->stop();
    EXPECT_EQ(endOfRun(), APIResult::SOCKERR_CLOSED);
    // Drops the queued client, so that its connect can return. The future from std::async waits
    // for it when the test ends.
    busy.stopListening();
}

TEST_F(EventLoop, NoCallbackCanReenterTheLoopOrWaitForIt) {
    handler.hook = [&](const std::string& callback, QXClient& c) {
        EXPECT_EQ(&c, client.get());
        // On the loop's own thread waiting for the run to end would never finish, so these calls
        // have to fail at once. The hook is tried under processEvents first and then under run,
        // through a reconnect.
        EXPECT_EQ(c.run(&handler), APIResult::IS_RUNNING) << callback;
        EXPECT_EQ(c.processEvents(&handler), APIResult::IS_RUNNING) << callback;
        EXPECT_EQ(c.join(), 253) << callback;
    };
    logIn();
    gateway.sendBytes(batchFrame(1));
    processNextEvents();
    EXPECT_EQ(handler.drain(), "onBatchComplete");

    startRun();
    loseConnectionAndLogInAgain(SessionID{6});
    client->stop();
    EXPECT_EQ(handler.next(), "onStop");
}

TEST_F(EventLoop, TheFramesBehindAThrowingHandlerComeLaterOnceEach) {
    client->setUseHeartbeat(false);
    logIn();
    int calls = 0;
    handler.hook = [&](const std::string& callback, QXClient&) {
        // Frame 1 throws out of run and frame 2 out of the next call, so frames 3 and 4 are left
        // for the third. A frame counts as delivered even if its handler threw, and is not
        // repeated.
        if (callback == "onBatchComplete" && ++calls <= 2) {
            throw std::domain_error("from the handler");
        }
    };
    gateway.sendBytes(batchFrame(1) + batchFrame(2) + batchFrame(3) + batchFrame(4));
    EXPECT_THROW(client->run(&handler), std::domain_error);
    EXPECT_FALSE(client->isRunning());
    EXPECT_THROW(processNextEvents(), std::domain_error);

    // The connection is gone before the last two frames are handed out, yet they still come,
    // because the client has already read them.
    gateway.hangUp();
    EXPECT_EQ(processNextEvents(), APIResult::EXCEPTION_THROWN);
    EXPECT_EQ(handler.next(), "onStart");
    for (const int id : {1, 2, 3, 4}) {
        EXPECT_EQ(handler.next<int>(), id);
    }
    EXPECT_EQ(handler.drain(), "");
}

TEST_F(EventLoop, AHandlerThatThrowsBehindTheVerdictOfAReconnectLeavesTheSessionUsable) {
    logIn();
    // The exchange makes just the first onBatchComplete throw, so the second frame can get
    // through.
    handler.hook = [first = true](const std::string& callback, QXClient&) mutable {
        if (callback == "onBatchComplete" && std::exchange(first, false)) {
            throw std::domain_error("from the handler");
        }
    };
    startRun();
    gateway.accept();
    // One write makes the batches arrive together with the verdict. During a run there is a
    // handler for them, unlike in a first connect.
    gateway.sendBytes(Gateway::frame(Gateway::verdict(ConnectionResponse::SUCCESS)) + batchFrame(1) +
                      batchFrame(2));
    EXPECT_THROW(endOfRun(), std::domain_error);
    processNextEvents();
    // The exception left the run before onConnect and onStop, so neither is recorded, but the new
    // session goes on and delivers the second batch.
    EXPECT_EQ(handler.drain(), "onDisconnect onBatchComplete onBatchComplete");
}

TEST_F(EventLoop, WakingNeverBlocksAndThePipeShowsWhetherWorkIsWaiting) {
    logIn();
    gateway.next<RuThereMessage>();
    EXPECT_FALSE(hasWork(*client));
    EXPECT_EQ(client->processEvents(&handler), APIResult::OK);
    EXPECT_FALSE(gateway.hasInput()) << "an idle call sends no probe";

    // More than the 65536 bytes that a pipe holds. If each rejection wrote a byte to the wake
    // pipe, cancelOrder would block here, as nobody reads it meanwhile.
    constexpr int REJECTIONS = 70'000;
    for (int id = 0; id < REJECTIONS; ++id) {
        client->cancelOrder("x", id);
    }
    // One call must hand out all the rejections and leave the pipe empty, or a caller that polls
    // it would spin or miss work.
    EXPECT_EQ(processNextEvents(), APIResult::OK);
    EXPECT_FALSE(hasWork(*client));
    for (int id = 0; id < REJECTIONS; ++id) {
        ASSERT_EQ(handler.next<OrderCancelRejected>().orderID, id);
    }
}

TEST_F(EventLoop, AHandlerThatRetriesEveryLocalRejectionKeepsTheLoopNeitherFromReadingNorFromStopping) {
    logIn();
    // This order is accepted. Using its name again below gets a local rejection, and the hook
    // answers each of those with another one.
    submit("A");
    int retries = 0;
    handler.hook = [&](const std::string& callback, QXClient& c) {
        // The cap lets the test fail instead of hanging, should the loop serve nothing but
        // rejections.
        if (callback == "onOrderRejected" && ++retries < 100) {
            submit("A");
        } else if (callback == "onBatchComplete") {
            c.stop();
        }
        // At the third rejection a frame is sent, and the hook waits until it can be read. The
        // loop must turn to the socket and reach the stop in onBatchComplete before the retries
        // get to 100.
        if (retries == 3 && callback == "onOrderRejected") {
            gateway.sendBytes(batchFrame(1));
            pollfd socket{-1, POLLIN, 0};
            int wakePipe = -1;
            c.get(socket.fd, wakePipe);
            ::poll(&socket, 1, static_cast<int>(Gateway::PATIENCE.count()));
        }
    };
    submit("A");
    EXPECT_EQ(client->processEvents(&handler), APIResult::OK);
    EXPECT_THAT(retries, testing::AllOf(testing::Gt(3), testing::Lt(100)));
}

TEST_F(EventLoop, ABacklogIsWrittenInOrderAsTheGatewayCatchesUp) {
    usePipes();
    client->setUseHeartbeat(false);
    logIn();
    startRun();
    // Each bulk request carries 30,000 characters, so 20 make about 600,000 bytes, far more than
    // the pipe takes. The gateway reads nothing until all are accepted, so the client has to hold
    // the rest and keep the small orders in their places.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(sendBulk(), APIResult::OK);
        ASSERT_EQ(submit(std::to_string(i)).first, APIResult::OK);
    }
    for (int i = 0; i < 20; ++i) {
        gateway.next<CancelAllOrderMessage>();
        EXPECT_EQ(gateway.next<SubmitOrderMessage>().contents.clOrdID, std::to_string(i));
    }
}

TEST_F(EventLoop, AnApplicationsOwnLoopIsCalledUntilTheBacklogIsGone) {
    usePipes();
    logIn();
    for (int i = 0; i < 34; ++i) {
        ASSERT_EQ(sendBulk(), APIResult::OK);
    }
    for (int call = 0; call < 10'000; ++call) {
        ASSERT_EQ(processNextEvents(), APIResult::OK) << "calling often must not fill the buffer";
    }
    auto reader = std::async(std::launch::async, [&] {
        for (int i = 0; i < 34; ++i) {
            gateway.next<CancelAllOrderMessage>();
        }
    });
    // The wake pipe has to stay readable while a backlog is left, because an application that
    // polls it has no other sign that it must call again.
    while (hasWork(*client)) {
        client->processEvents(&handler);
    }
    reader.get();
}

TEST_F(EventLoop, AFullBufferIsDroppedExceptForTheRestOfTheFrameUnderWay) {
    usePipes();
    client->setUseHeartbeat(false);  // or a probe may be the request that finds the buffer full
    logIn();
    startRun();
    Result result = APIResult::OK;
    while (result == APIResult::OK) {
        result = sendBulk();
    }
    EXPECT_EQ(result, APIResult::BUFFER_FULL);
    EXPECT_EQ(endOfRun(), APIResult::BUFFER_FULL);
    EXPECT_EQ(handler.drain(), "onStop");

    // The full buffer ended the run but not the connection. The gateway already has the start of
    // the third frame, so the rest of it must follow, or the new order would be read as its
    // middle.
    startRun();
    EXPECT_EQ(submit("A").first, APIResult::OK);
    for (int frame = 0; frame < 3; ++frame) {  // a pipe takes 64 KiB: two frames and a part of the third
        EXPECT_EQ(gateway.next<CancelAllOrderMessage>().contents.cxlID, std::string(30'000, 'x'));
    }
    EXPECT_EQ(gateway.next<SubmitOrderMessage>().contents.clOrdID, "A");
}

TEST_F(EventLoop, ARequestTooLargeForAFrameIsNotSent) {
    logIn();
    // The longest frame leaves 32768 - 10 = 32758 bytes for the body, and 4 of these are not text.
    // So 32754 characters just fit, and one more is too many.
    client->log(std::string(32758 - 4, 'x').c_str());
    gateway.next<InsertLogMessage>();
    client->log(std::string(32758 - 3, 'x').c_str());
    // log returns nothing that is checked here, so the failure shows in the next request and then
    // as the result of processEvents. Nothing of the large message reaches the gateway.
    EXPECT_EQ(submit("A").first, APIResult::IS_STOPPING);
    EXPECT_EQ(client->processEvents(&handler), APIResult::BUFFER_FULL);
    client->close();
    gateway.next<ClientDisconnectMessage>();
}

TEST_F(EventLoop, ProbesAQuietLineAndGivesASilentOneUpEvenUnderASteadySignal) {
    struct sigaction action {};
    struct sigaction before {};
    // The handler does nothing, but without SA_RESTART a signal interrupts the loop's system calls
    // about once a millisecond. A loop that began its wait anew each time would never get to its
    // probes or its timeout.
    action.sa_handler = [](int) {};
    ::sigaction(SIGUSR1, &action, &before);
    std::promise<pthread_t> loopThread;
    handler.hook = [&](const std::string& callback, QXClient&) {
        if (callback == "onStart") {
            // A promise can be set once. That is enough, as a reconnect within the run does not
            // call onStart again.
            loopThread.set_value(::pthread_self());
        }
    };
    startLog();
    logIn();
    startRun();

    std::promise<void> enough;
    auto signaller =
        std::async(std::launch::async, [thread = loopThread.get_future().get(), done = enough.get_future()] {
            while (done.wait_for(std::chrono::milliseconds(1)) == std::future_status::timeout) {
                ::pthread_kill(thread, SIGUSR1);
            }
        });
    // Exceptions are caught here so that the promise below is set in any case. Otherwise the
    // signaller's future would wait for its thread forever. Inside, the clock is moved five
    // seconds ahead, so the silence looks long enough without a real wait.
    EXPECT_NO_THROW({
        for (const int number : {1, 2, 3}) {
            EXPECT_EQ(gateway.next<RuThereMessage>().dpdSeqNo, number);
        }
        EXPECT_EQ(handler.drain(), "");
        TimeUtil::dateOffsetDbg_ns += 5 * TimeUtil::ONE_SEC;
        while (gateway.nextMessage()) {
        }
        loseConnectionAndLogInAgain(SessionID{6});
    });
    enough.set_value();
    // The signals must have ended before the old action is restored, as the default one for
    // SIGUSR1 ends the process, and before the loop's thread is gone.
    signaller.get();

    client->stop();
    EXPECT_EQ(endOfRun(), APIResult::OK);
    EXPECT_THAT(logText(), HasSubstr("Timeout on heartbeats, stopping dispatch."));
    ::sigaction(SIGUSR1, &before, nullptr);
}

TEST_F(EventLoop, AveragesTheLast64RoundTripsWhateverTheGatewayEchoes) {
    constexpr Timestamp_t NOW = 1'700'000'000'000'000'000;
    const auto averageAfter = [&](int answers, Timestamp_t sent) {
        std::string frames;
        while (answers-- > 0) {
            frames += Gateway::frame(probeAnswer(1, sent));
        }
        gateway.sendBytes(frames);
        processNextEvents();
        return client->getAveragePingTime();
    };
    logIn();
    // With the clock held still, a round trip is exactly NOW minus the time in the answer.
    TimeUtil::setOverrideTime(NOW);
    EXPECT_EQ(client->getAveragePingTime(), 0);
    // NOW - INT64_MIN does not fit and has to be cut to INT64_MAX. The average of 64 such values
    // must not overflow either.
    EXPECT_EQ(averageAfter(64, INT64_MIN), INT64_MAX);
    EXPECT_EQ(averageAfter(64, NOW - 100), 100);
    // 48 values of 100 and 16 of 500 are left in the window: (4800 + 8000) / 64 = 200.
    EXPECT_EQ(averageAfter(16, NOW - 500), 200);
    TimeUtil::setOverrideTime(0);
}

TEST_F(EventLoop, LogsAGapInTheProbeNumbersButNotTheirWrapNorTheFirstAfterAReconnect) {
    startLog();
    logIn();
    startRun();
    // After 1 the client expects 2, so both large numbers are logged as gaps. The 0 behind either
    // of them counts as the wrap and is not.
    for (const int number : {1, 2'147'483'646, 0, 1, INT32_MAX, 0}) {
        sendAndSettle(probeAnswer(number, 0));
    }
    loseConnectionAndLogInAgain(SessionID{6});
    // The new connection takes its first number as it comes, so 50 passes and 60 is held against
    // 51.
    for (const int number : {50, 60}) {
        sendAndSettle(probeAnswer(number, 0));
    }
    client->stop();
    endOfRun();

    std::vector<std::string> gaps;
    std::istringstream lines(logText());
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Sequence number mismatch.  ") != std::string::npos) {
            gaps.push_back(line);
        }
    }
    EXPECT_THAT(gaps, testing::ElementsAre(HasSubstr("Expected(2) - Received(2147483646)"),
                                           HasSubstr("Expected(2) - Received(2147483647)"),
                                           HasSubstr("Expected(51) - Received(60)")));
}

}  // namespace
}  // namespace QXAPI
