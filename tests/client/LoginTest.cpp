/*
 * Covers how a client gets a session and gives it up: the log-in, its refusals and timeouts, the
 * move to a second server, and what happens to descriptors, pipes and logs. Most tests play the
 * gateway in a script on another thread while connect waits, then check the result and that the
 * client can log in again or has closed what it opened. Clock, log, environment and descriptor
 * limit belong to the whole process, so tests that change them have to put them back.
 */
#include <fcntl.h>
#include <sys/resource.h>

#include "qxapi/Backend/Common/TimeUtil.h"
#include "qxapi/client/QXInit.h"
#include "qxapi/generated/QXProtocol/QXProtocol.h"
#include "tests/client/Session.h"
#include "tests/support/Hex.h"
#include "tests/support/ScopedEnvironment.h"

namespace QXAPI {
namespace {

using testing::HasSubstr;
using Login = Session;

TEST_F(Login, IntroducesTheLibraryThenTheUserAndLogsOutOnClose) {
    client->setUseHeartbeat(false);  // so nothing but the verdict can end the wait
    // Fixes the stamp in the log-in frame. It shows up low byte first in the expected bytes below,
    // from 08 down to 01.
    Quarrix::TimeUtil::setOverrideTime(0x0102030405060708);
    const Result result = connectWhile([&] {
        gateway.accept();
        const auto version = gateway.next<VersionMessage>();
        EXPECT_THAT(textOf(version),
                    HasSubstr(R"(program="QXAPI" version_major=3 version_minor=14 version_micro=0)"));
        EXPECT_EQ(version.protosig, client->getSignature());
        EXPECT_EQ(version.extra1, Quarrix::__protocol->getSignature());
        EXPECT_EQ(version.extra3, "cpp");
        // 0x18 is 24, the number of bytes that follow the two of the length, so the whole frame
        // has 26.
        EXPECT_EQ(Testing::toHex(gateway.nextBytes(26)),
                  "18 00 01 FA 08 07 06 05 04 03 02 01 06 74 72 61 64 65 72 06 73 33 63 72 65 74");
        gateway.sendBytes(Testing::fromHex("0E 00 10 FA 00 00 00 00 00 00 00 00 00 00 0A 01"));
    });
    Quarrix::TimeUtil::setOverrideTime(0);
    EXPECT_EQ(result, APIResult::OK);
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(client->connect(), APIResult::IS_CONNECTED);

    EXPECT_EQ(client->close(), APIResult::OK);
    EXPECT_EQ(gateway.next<ClientDisconnectMessage>(), ClientDisconnectMessage());
    // No message here means that the connection has ended: the client closes it right after the
    // disconnect message.
    EXPECT_FALSE(gateway.nextMessage());
    EXPECT_EQ(client->close(), APIResult::NOT_CONNECTED);
    EXPECT_EQ(client->run(&handler), APIResult::NOT_CONNECTED);
    EXPECT_EQ(client->unsubscribeAll(), APIResult::NOT_CONNECTED);
}

TEST_F(Login, EveryVerdictButSuccessIsARefusalThatTheSecondServerDoesNotGetToHear) {
    Gateway second;
    // The missing password is sent as an empty one, which the script checks below.
    client = std::make_unique<QXClient>("trader", nullptr, Gateway::HOST, gateway.port(), Gateway::HOST,
                                        second.port());
    // Codes 4, 6 and 200 share COULD_NOT_LOGIN, so a number without a result of its own still
    // counts as a refusal.
    const std::pair<unsigned char, Result> verdicts[] = {
        {1, APIResult::INVALID_USER},
        {2, APIResult::INVALID_PASSWORD},
        {3, APIResult::USER_ALREADY_CONNECTED},
        {4, APIResult::COULD_NOT_LOGIN},
        {5, APIResult::INCOMPATIBLE_PROTOCOL},
        {6, APIResult::COULD_NOT_LOGIN},
        {7, APIResult::USER_LOCKED},
        {8, APIResult::SYSTEM_LOCKED},
        {200, APIResult::COULD_NOT_LOGIN},
    };
    for (const auto& row : verdicts) {
        const Result result = connectWhile([&] {
            gateway.accept();
            EXPECT_EQ(gateway.readLogin().password, "");
            gateway.send(Gateway::verdict(ConnectionResponse::Type{row.first}));
            gateway.hangUp();
        });
        EXPECT_EQ(result, row.second);
        EXPECT_FALSE(client->isConnected());
    }
    EXPECT_FALSE(second.hasCaller());
    // The same client has been refused nine times by now and must still be able to log in.
    logIn();
}

TEST_F(Login, AServerThatCannotBeReachedGivesWayToTheSecond) {
    Gateway closed;
    // The port was in use a moment ago and now has no listener, so connecting to it is refused.
    closed.stopListening();
    startLog();
    const size_t descriptors = openDescriptors();
    // Adding 65536 to the port leaves its low 16 bits unchanged. If the client cut the number down
    // to these, it would reach the gateway after all, and the check for a caller below would fail.
    const std::tuple<const char*, int, Result> servers[] = {
        {"", gateway.port(), APIResult::COULD_NOT_CONNECT},
        {"::1", gateway.port(), APIResult::SOCKERR_DNS},
        {"pipes:0", gateway.port(), APIResult::SOCKERR_DNS},
        {Gateway::HOST, closed.port(), APIResult::SOCKERR_CONNECT},
        {Gateway::HOST, gateway.port() + 65536, APIResult::SOCKERR_CONNECT},
        {"pipes:-1,-1", 0, APIResult::SOCKERR_WRITING},
    };
    for (const auto& [host, port, failure] : servers) {
        aimAt(host, port);
        EXPECT_EQ(client->connect(), failure) << host;
        EXPECT_FALSE(gateway.hasCaller());

        // The same bad address comes first again, now with the gateway as second server, so the
        // log-in works just if the client moves on.
        client = std::make_unique<QXClient>("trader", "s3cret", host, port, "localhost", gateway.port());
        logIn();
        client->close();
        // Both ends are closed in each round, so that the count after the loop can equal the one
        // before it.
        gateway.hangUp();
    }
    EXPECT_EQ(openDescriptors(), descriptors);
    EXPECT_THAT(logText(), testing::AllOf(HasSubstr("Could not get IP address."),
                                          HasSubstr("Error: Connection refused")));
}

TEST_F(Login, AnAttemptFailsWithItsOwnErrorAndNotWithThatOfTheOneBefore) {
    client = std::make_unique<QXClient>("trader", "s3cret", Gateway::HOST, gateway.port(), "pipes:-1,-1", 0);
    const auto refuse = [&] {
        gateway.accept();
        gateway.send(Gateway::verdict(ConnectionResponse::FAILED_USER_LOCKED));
    };
    // A refusal is final, so the second server is not tried. In the next attempt the first cannot
    // be reached and the second fails to write, and that last error must replace USER_LOCKED.
    EXPECT_EQ(connectWhile(refuse), APIResult::USER_LOCKED);
    gateway.stopListening();
    EXPECT_EQ(client->connect(), APIResult::SOCKERR_WRITING);
}

TEST_F(Login, AWaitThatEndsWithoutAVerdictFails) {
    // The first two bytes of the HTTP text read as a length: 0x5448 is 21576, which is allowed.
    // The 30,000 spaces complete that frame, as the client would otherwise wait for the rest of
    // it. The last script moves the clock ahead after a probe has come, so the silence passes for
    // a timeout.
    const std::pair<std::function<void()>, Result> scripts[] = {
        {[&] { gateway.endOutput(); }, APIResult::SOCKERR_CLOSED},
        {[&] { gateway.sendBytes("HTTP/1.1 400 Bad Request\r\n" + std::string(30'000, ' ')); },
         APIResult::PROTOCOL_ERROR},
        {[&] {
             gateway.next<RuThereMessage>();
             Quarrix::TimeUtil::dateOffsetDbg_ns += 5 * Quarrix::TimeUtil::ONE_SEC;
         },
         APIResult::TIMEOUT},
    };
    for (const auto& row : scripts) {
        const Result result = connectWhile([&] {
            gateway.accept();
            gateway.readLogin();
            row.first();
        });
        EXPECT_EQ(result, row.second);
        // Starts as 0, so the -1 below must come from get and shows that the failed attempt left
        // no socket open.
        int socket = 0;
        int wakePipe = 0;
        client->get(socket, wakePipe);
        EXPECT_EQ(socket, -1);
    }
}

TEST_F(Login, OpenConnectsOrThrows) {
    // Without a password open gives up at once, whereas the constructor accepts a null one.
    EXPECT_EQ(QXClient::open("trader", nullptr, Gateway::HOST, gateway.port()), nullptr);

    // Refuses the first log-in, reads until that client has closed, and then accepts the second.
    // The lambda open is called once for each.
    auto played = std::async(std::launch::async, [&] {
        gateway.accept();
        gateway.send(Gateway::verdict(ConnectionResponse::FAILED_INVALID_PASSWORD));
        while (gateway.nextMessage()) {
        }
        acceptLogin();
    });
    const auto open = [&] { return QXClient::open("trader", "s3cret", Gateway::HOST, gateway.port()); };
    EXPECT_THAT(open, testing::ThrowsMessage<std::runtime_error>(
                          testing::StrEq("Error connecting: INVALID_PASSWORD")));

    QXClient* const opened = open();
    played.get();
    // The count goes from 1 to 2 and back, so the client must survive this release and still be
    // able to close.
    opened->addref();
    opened->release();
    EXPECT_EQ(opened->close(), APIResult::OK);
    const size_t descriptors = openDescriptors();
    opened->release();
    EXPECT_EQ(openDescriptors(), descriptors - 2) << "the last release deletes the client, with its pipe";
}

TEST_F(Login, DescriptorsMayBeLargeAndAreClosedOnExec) {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    const rlimit before = limit;
    limit.rlim_cur = 1200;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    // Frees the old client's descriptors first. The loop below then takes up all numbers to 1024,
    // so what the new client opens has to lie above.
    client.reset();
    std::vector<Quarrix::FileDescriptor> taken;
    while (taken.emplace_back(::open("/dev/null", O_RDONLY)).get() < 1024) {
    }

    aimAt(Gateway::HOST, gateway.port());
    logIn();
    int descriptors[2];
    client->get(descriptors[0], descriptors[1]);
    for (const int fd : descriptors) {
        EXPECT_GT(fd, 1024);
        EXPECT_EQ(::fcntl(fd, F_GETFD), FD_CLOEXEC);
    }

    // Uses up what is left under the limit of 1200, until open fails, so the next client cannot
    // create its pipe.
    while (taken.emplace_back(::open("/dev/null", O_RDONLY))) {
    }
    std::string complaint;
    try {
        aimAt(Gateway::HOST, 1);
    } catch (const std::runtime_error& error) {
        // Descriptors are given back at once, so that whatever runs next can open files again.
        taken.clear();
        complaint = error.what();
    }
    EXPECT_EQ(complaint, "Error creating notification pipe.");
    ::setrlimit(RLIMIT_NOFILE, &before);
}

TEST_F(Login, PipesCarryASessionAndABrokenOneRaisesNoSignal) {
    usePipes();
    logIn();
    EXPECT_EQ(submit("A").first, APIResult::OK);
    EXPECT_EQ(gateway.next<SubmitOrderMessage>().contents.clOrdID, "A");

    gateway.hangUp();
    // Writing to a pipe without a reader normally raises SIGPIPE, which would end the test
    // program. The client must turn it into a result.
    EXPECT_EQ(submit("B").first, APIResult::SOCKERR_WRITING);
}

TEST_F(Login, AReconnectDoesNotUseTheNumbersOfClosedPipes) {
    usePipes();
    logIn();
    std::vector<std::unique_ptr<std::FILE, int (*)(std::FILE*)>> strangers;
    handler.hook = [&](const std::string& callback, QXClient&) {
        // The client has closed its pipes by now, and new files get the lowest free numbers, so
        // these four are likely to take over theirs. A reconnect that used the numbers again would
        // write its log-in into one of them.
        while (callback == "onDisconnect" && strangers.size() < 4) {
            strangers.emplace_back(std::tmpfile(), std::fclose);
        }
    };
    startRun();
    client->test(APITest::FORCE_LOCAL_DISCONNECT);
    EXPECT_EQ(endOfRun(), APIResult::SOCKERR_CONNECT);
    EXPECT_EQ(handler.drain(), "onDisconnect onStop");
    for (const auto& file : strangers) {
        // A size of 0 shows that nothing was written to the file.
        EXPECT_EQ(::lseek(::fileno(file.get()), 0, SEEK_END), 0);
    }
}

TEST_F(Login, SetlogRefusesWhatIsNoUsableDirectory) {
    const Testing::TemporaryDirectory directory;
    const std::string file = directory.write("file", "");
    for (const std::string& path : {file, directory.path("missing"), std::string("/proc"), std::string()}) {
        EXPECT_EQ(QXClient::setlog(path.c_str(), true), APIResult::COULD_NOT_OPEN) << path;
    }
    EXPECT_EQ(QXClient::setlog(nullptr, true), 253);

    QXInit::finalize();
    // The directory is a usable one, so the refusal comes from the library not being initialized.
    // It is started again below for the tests that follow.
    EXPECT_EQ(QXClient::setlog(directory.path().c_str(), true), APIResult::NOT_RUNNING);
    QXInit::initialize();
    EXPECT_EQ(QXClient::setlog(directory.path().c_str(), false), APIResult::OK);
    EXPECT_THAT(directory.list(), testing::ElementsAre(testing::MatchesRegex("QXAPI\\..*\\.dat"), "file"));
}

TEST_F(Login, DebuggingIsForDevelopersAndNeverLogsThePassword) {
    startLog();
    // Both rounds call setDebug and log in, but the log may hold one log-in message in all, so the
    // environment decides whether the call has an effect.
    for (const char* developer : {static_cast<const char*>(nullptr), ""}) {
        const Testing::ScopedEnvironment environment("THIRD_PARTY_JAVA", developer);
        client->setDebug(true);
        logIn();
        client->close();
    }
    const std::string text = logText();
    const size_t login = text.find(R"(send: <ClientConnectMessage ( user="trader"  password="********" )>)");
    ASSERT_NE(login, std::string::npos) << text;
    // The match starts with "send: ", so the message name begins 6 characters in. Searching from
    // 10 skips it and would find a second one.
    EXPECT_EQ(text.find("<ClientConnectMessage", login + 10), std::string::npos);
    EXPECT_THAT(text, HasSubstr("connectOne(127.0.0.1, " + std::to_string(gateway.port()) + ")"));
    EXPECT_THAT(text, testing::Not(HasSubstr("RuThereMessage")));
    // Searches the files themselves as well, so that the password cannot hide in something that
    // logText does not return.
    for (const std::string& name : logDirectory->list()) {
        EXPECT_THAT(logDirectory->read(name), testing::Not(HasSubstr("s3cret")));
    }
}

}  // namespace
}  // namespace QXAPI
