/*
 * Exercises logging as a program uses it: macros and loggers pass entries to a manager, whose
 * writer thread fills the text log, the binary log and syslog. configure() applies the fixture's
 * settings, and LoggingInit::finalize() writes out what is queued and closes the outputs, after
 * which the files can be compared as a whole. A test that looks earlier has to flush and poll with
 * eventually(), since the writer runs at its own pace. Tests that end the process or fill a table
 * for good run in a child process.
 */
#include "qxapi/Backend/Logging/LogManager.h"

#include <syslog.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "qxapi/Backend/Logging/LastErrors.h"
#include "qxapi/Backend/Logging/LoggingInit.h"
#include "qxapi/generated/QXProtocol/PadMessage.h"
#include "tests/Backend/Logging/Interposed.h"
#include "tests/Backend/Logging/LoggingFixture.h"

// QX_LOG_LOGGER stands for this logger in the tests below; it is null once the manager has been
// shut down.
QX_LOG_DECLARE_LOGGER("Test");

namespace Quarrix {
namespace {

using namespace Testing;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

using LogManagerTest = LoggingTest;

TEST_F(LogManagerTest, ALineThatNobodyTakesIsCountedButNotEvaluated) {
    int evaluations = 0;
    // Logs seven lines and returns how many of them evaluated their text. CRITICAL, ERROR and WARN
    // add to the error count whether or not anyone takes the line.
    const auto logAtEachLevel = [&] {
        const int before = gNumErrorsLogged;
        QX_LOG_CRITICAL(++evaluations);
        QX_LOG_ERROR(++evaluations);
        QX_LOG_WARN(++evaluations);
        QX_LOG_INFO(++evaluations);
        QX_LOG_TRACE(++evaluations);
        QX_LOG_DEBUG(++evaluations);
        QX_LOG(LogLevel::LOGDEBUG, ++evaluations);
        EXPECT_EQ(gNumErrorsLogged - before, 3);
        return std::exchange(evaluations, 0);
    };
    EXPECT_EQ(logAtEachLevel(), 0);
    configure();
    // The two debug lines are the ones that do not pass.
    EXPECT_EQ(logAtEachLevel(), 5);
    manager().setLogLevel(LogLevel::LOGERROR);
    EXPECT_EQ(logAtEachLevel(), 2);
    EXPECT_FALSE(LogFilter::anyPasses(LogLevel::LOGWARN));
    QX_LOG_LOGGER->disable();
    EXPECT_EQ(logAtEachLevel(), 0);

    LoggingInit::finalize();
    EXPECT_FALSE(LogFilter::anyPasses(LogLevel::LOGMESSAGE));
    EXPECT_EQ(logAtEachLevel(), 0);
    // Without a manager there is no queue for the entry, and handing it in must still work.
    QX_LOG_ENTRY(new LogEntry);
}

TEST_F(LogManagerTest, ANewLoggerTakesTheManagersLevelAndState) {
    EXPECT_EQ(manager().getLog("Test", LogLevel::LOGERROR), QX_LOG_LOGGER);
    EXPECT_FALSE(manager().getLog("early", LogLevel::LOGDEBUG)->isMessageEnabled());
    configure();
    manager().setLogLevel(LogLevel::LOGINFO);
    for (const char* name : {"early", "late"}) {
        // The level asked for gives way to the manager's, both for a logger made before
        // configure() and for one made after it.
        const Logger* logger = manager().getLog(name, LogLevel::LOGERROR);
        EXPECT_TRUE(logger->isInfoEnabled()) << name;
        EXPECT_FALSE(logger->isTraceEnabled()) << name;
    }
}

TEST_F(LogManagerTest, TheConsoleEchoesByItsOwnLevel) {
    gLogToConsoleLevel = LogLevel::LOGWARN;
    CaptureStderr();
    QX_LOG_WARN("switched off");
    gLogToConsole = true;
    const int line = __LINE__ + 1;
    // No logger is enabled before configure(), yet the console gets the line.
    QX_LOG_WARN("no logger " << 1);
    configure();
    // Too mild for the console, which stands at WARN, but the text log takes it: the two levels
    // are independent.
    QX_LOG_INFO("too mild");
    gLogToConsoleLevel = LogLevel::LOGDEBUG;
    QX_LOG_INFON("both, cut", 4);
    QX_LOG_MESSAGE("never", ShpMessage());
    const auto place = [](int lineno) { return __FILE__ ":" + std::to_string(lineno); };
    EXPECT_EQ(GetCapturedStderr(), place(line) + ":WARN:no logger 1\n" + place(line + 4) + ":INFON:both\n");

    LoggingInit::finalize();
    EXPECT_THAT(textBodies(), ElementsAre("too mild", "both", "never"));
}

TEST_F(LogManagerTest, LongTextsAreCut) {
    configure();
    const std::string text(300'000, 'x');
    QX_LOG_INFO(text << 12345);
    QX_LOG_LOGGER->log(LogLevel::LOGINFO, "f", 1, "g", text.c_str());
    gLogToConsole = true;
    CaptureStderr();
    QX_LOG_CRITICAL(text);
    // The limit covers the whole console line, with its place, level and newline.
    EXPECT_THAT(GetCapturedStderr(), AllOf(testing::SizeIs(QX_LOG_MAXBUF), testing::EndsWith("x\n")));

    LoggingInit::finalize();
    // Whichever way the text came in, 16383 characters remain, while syslog gets 4095.
    EXPECT_EQ(textBodies(), std::vector(3, text.substr(0, 16383)));
    EXPECT_EQ(binaryBodies(), textBodies());
    EXPECT_EQ(takeSyslog().at(0).text.size(), 4095u);
}

TEST_F(LogManagerTest, AMessageIsSharedOrTakenOver) {
    configure();
    const ShpMessage kept = Message::CREATE_MESSAGE(PadMessage);
    ShpMessage msg = kept;
    QX_LOG_MESSAGE("shared", msg);
    QX_LOG_LOGGER->log(LogLevel::LOGINFO, nullptr, 0, nullptr, nullptr, msg);
    // One reference each for kept and msg, and one for each of the two queued entries.
    EXPECT_EQ(kept->getcount(), 4);
    // The entry takes over the reference that msg held, so the count stays at 4 while msg becomes
    // null.
    QX_LOG_AND_DELETE("taken", msg);
    EXPECT_EQ(msg, nullptr);
    msg = kept;
    QX_LOG_LOGGER->log(LogLevel::LOGINFO, nullptr, 0, nullptr, "taken", msg, false);
    EXPECT_EQ(msg, nullptr);
    // These are kept and four entries; the call with false took the reference of msg as well.
    EXPECT_EQ(kept->getcount(), 5);

    LoggingInit::finalize();
    EXPECT_EQ(kept->getcount(), 1);
}

TEST_F(LogManagerTest, AUsedEntryLetsGoOfItsMessageAndItsText) {
    configure();
    const ShpMessage msg = Message::CREATE_MESSAGE(PadMessage);
    for (int i = 0; i < 300; ++i) {
        QX_LOG_MESSAGE("used", msg);
    }
    manager().flush();
    // Entries go back to a pool, so each has to drop its message when it has been written; a
    // reference left behind would keep the count above 1.
    ASSERT_TRUE(eventually([&] { return msg->getcount() == 1; }));
    // An entry reused here must not bring along the text or the message of its former use.
    QX_LOG_LOGGER->log(LogLevel::LOGINFO, "f", 1, "g", "fresh");
    LoggingInit::finalize();
    EXPECT_EQ(textBodies().back(), "fresh");
}

TEST_F(LogManagerTest, WithoutMemoryTheLineIsDroppedAndTheHandlersAreTold) {
    struct : LogEventHandler {
        // Logs from inside the event. That line fails for the same reason and must not raise a
        // further event, or the count would not stop at 3.
        void onLogEvent(int /*event*/) override { QX_LOG_ERROR("no memory for this either"); }
    } talkative;
    manager().registerHandler(talkative);
    configure();
    ShpMessage msg = Message::CREATE_MESSAGE(PadMessage);
    {
        const NoMemory noMemory;
        QX_LOG_WARN("lost");
        QX_LOG_AND_DELETE("lost", msg);
        QX_LOG_ENTRY(QX_LOG_LOGGER->newEntry(LogLevel::LOGWARN, __FILE__, __LINE__, __func__));
    }
    EXPECT_EQ(_events.badAllocs, 3);
    EXPECT_EQ(msg, nullptr);
    QX_LOG_WARN("kept");
    LoggingInit::finalize();
    EXPECT_THAT(textBodies(), ElementsAre("kept"));
}

// One failed allocation empties the ring and closes it: the earlier line goes too, and the later
// one is refused although memory is back.
TEST(LastErrorsTest, GivesUpForGoodWhenMemoryRunsOut) {
    LastErrors ring;
    ring.add("before");
    {
        const NoMemory noMemory;
        ring.add("a line that is too long to live inside a string");
    }
    ring.add("after");
    std::ostringstream page;
    ring.toHTML(page);
    EXPECT_EQ(page.str(), "<pre>\n</pre>\n");
}

TEST_F(LogManagerTest, WithEveryOutputOffTheLoggersAreDisabled) {
    configure();
    _settings.text = _settings.binary = _settings.syslog = false;
    const Testing::ScopedEnvironment noTimeZone("TZ", nullptr);
    CaptureStderr();
    testing::internal::CaptureStdout();
    configure();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: All logs are disabled; running without a logger thread.\n");
    EXPECT_EQ(GetCapturedStderr(),
              "Please set env var TZ.  It saves logger from having to look up timezone for log entry (see "
              "'man 3 tzset').\n");
    EXPECT_FALSE(QX_LOG_LOGGER->isMessageEnabled());
    // The second configure() closes the files of the first, so this one is complete without a
    // shut-down.
    expectComplete(_directory.list(".dat").at(0));
}

TEST_F(LogManagerTest, StartUpIsCountedAndWorksAgainAfterShutDown) {
    // One start-up is already in effect, so after this one it takes two calls of finalize() to
    // remove the manager.
    LoggingInit::initialize();
    LoggingInit::finalize();
    EXPECT_NE(LogManager::instance(), nullptr);
    configure();
    EXPECT_EQ(syslogOptions(), (LOG_PID | LOG_NDELAY) << 16 | LOG_LOCAL6);
    QX_LOG_INFO("first life");
    LoggingInit::finalize();
    EXPECT_EQ(LogManager::instance(), nullptr);
    EXPECT_EQ(QX_LOG_LOGGER, nullptr);
    EXPECT_EQ(syslogOptions(), 0);
    EXPECT_EQ(LogEntry::getAtomicPool().live(), 0u);

    // One call too many must not push the count below zero, or the next initialize() would not
    // create a manager.
    LoggingInit::finalize();
    LoggingInit::initialize();
    ASSERT_NE(LogManager::instance(), nullptr);
    configure();
    QX_LOG_INFO("second life");
    LoggingInit::finalize();
    EXPECT_THAT(textBodies(), ElementsAre("first life", "second life"));
    EXPECT_EQ(binaryBodies(), textBodies());
}

TEST_F(LogManagerTest, TheMainThreadsBatchWaitsForAFlushOrForAnyThreadToShutDown) {
    configure();
    QX_LOG_INFO("batched");
    std::thread([] { QX_LOG_INFO("direct"); }).join();
    ASSERT_TRUE(eventually([&] { return !textLines().empty(); }));
    // The direct line overtakes the earlier one, which sits in the main thread's batch until
    // flush().
    EXPECT_THAT(textBodies(), ElementsAre("direct"));
    manager().flush();
    EXPECT_TRUE(eventually([&] { return textLines().size() == 2; }));
    QX_LOG_INFO("batched");
    manager().flushAndWait();
    EXPECT_TRUE(eventually([&] { return textLines().size() == 3; }));

    QX_LOG_INFO("last");
    // The batch belongs to the main thread, but finalize() collects it from another one too.
    std::thread(LoggingInit::finalize).join();
    EXPECT_THAT(textBodies(), ElementsAre("direct", "batched", "batched", "last"));
}

TEST_F(LogManagerTest, ConfiguringAgainEndsTheFilesAndStartsAfresh) {
    _settings.syslog = false;
    configure();
    QX_LOG_INFO("old");
    // This size does not fit an int. Refusing it must leave the running outputs as they are, since
    // the next line still goes to the old files.
    _settings.batchSize = 1u << 31;
    EXPECT_THROW(configure(), std::length_error);
    QX_LOG_INFO("still old");

    _settings = {};
    // openlog() keeps the pointer and not a copy, so the manager has to hold the string while
    // syslog is open. A name too long for the string object itself lives on the heap, where a
    // stale pointer shows.
    _settings.basename = "new, and too long to live inside a string";
    _settings.binary = false;
    configure();
    expectComplete(_directory.list(".dat").at(0));
    QX_LOG_INFO("new");
    LoggingInit::finalize();

    EXPECT_THAT(binaryBodies(), ElementsAre("old", "still old"));
    EXPECT_THAT(textBodies(), ElementsAre("old", "still old", "new"));
    EXPECT_EQ(_directory.list(".txt").size(), 2u);
    EXPECT_THAT(takeSyslog(), ElementsAre(testing::Field(&SyslogLine::ident, _settings.basename)));
}

TEST_F(LogManagerTest, ALoggerBeyondTheTableStaysUnbound) {
    // The table cannot be emptied, so it is filled in a process of its own.
    const auto fillTable = [] {
        // Static, so that the pointers outlive the call that registers their addresses. The first
        // one is bound, and the 513th finds no room.
        static LoggerPtr loggers[513];
        for (LoggerPtr& logger : loggers) {
            LogManager::registerComponent(&logger, "late", LogLevel::LOGDEBUG);
        }
        ::_exit(loggers[0] == manager().getLog("late", LogLevel::LOGDEBUG) && loggers[512] == nullptr ? 0
                                                                                                      : 1);
    };
    EXPECT_EXIT(fillTable(), testing::ExitedWithCode(0), "");
}

TEST_F(LogManagerTest, AProcessMayExitWhileTheWriterIsBusy) {
    // Runs in the child. The alarm kills it if it hangs on its way out, and the small files make
    // the writer roll, so that exit() meets it at work.
    const auto exitInFullFlight = [this] {
        ::alarm(60);
        _settings.maxFileSize = 16;
        configure();
        const ShpMessage msg = Message::CREATE_MESSAGE(PadMessage);
        // Detached, so it keeps logging while exit() runs the destructors of static objects.
        std::thread([] {
            for (;;) {
                QX_LOG_WARN("from a thread that outlives main");
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        }).detach();
        for (int i = 0; i < 2000; ++i) {
            QX_LOG_MESSAGE("line " << i, msg);
        }
        eventually([this] { return _events.rolls > 0; });
        std::exit(3);
    };
    for (int round = 0; round < 5; ++round) {
        EXPECT_EXIT(exitInFullFlight(), testing::ExitedWithCode(3), IsEmpty());
    }
}

TEST_F(LogManagerTest, NothingIsLostAmongThreadsRollsAndReconfigurations) {
    constexpr int THREADS = 4;
    constexpr int LINES = 3000;
    _settings.maxFileSize = 64;
    _settings.syncSize = 4096;
    configure();

    std::atomic<int> running{THREADS};
    const auto logLines = [&running](int thread) {
        for (int i = 0; i < LINES; ++i) {
            QX_LOG_INFO(thread << ' ' << i);
        }
        --running;
    };
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        // Ten rounds at the least, so that round 8 reconfigures even if the logging threads finish
        // early, and 200 at the most.
        for (int round = 0; round < 10 || (round < 200 && running != 0); ++round) {
            // Both levels let the INFO lines through, so switching between them may not lose one.
            manager().setLogLevel(round % 2 == 0 ? LogLevel::LOGINFO : LogLevel::LOGDEBUG);
            manager().flush();
            manager().flushAndWait();
            debugPage();
            if (round % 5 == 0) {
                manager().rollLogs();
            } else if (round == 8) {
                configure();
            }
        }
    });
    for (int thread = 1; thread < THREADS; ++thread) {
        threads.emplace_back(logLines, thread);
    }
    logLines(0);
    for (std::thread& thread : threads) {
        thread.join();
    }
    LoggingInit::finalize();

    for (const std::vector<std::string>& bodies : {textBodies(), binaryBodies()}) {
        std::vector<int> next(THREADS, 0);
        for (const std::string& body : bodies) {
            // Queue alarms depend on timing and are skipped.
            if (body.find("Max Elapsed write time") == std::string::npos) {
                const auto thread = std::stoul(body);
                // Each thread's numbers must come without a gap, a repeat or a swap, however the
                // threads interleave: after "2 7", the next line of thread 2 has to be "2 8".
                ASSERT_EQ(body, std::to_string(thread) + ' ' + std::to_string(next.at(thread)++));
            }
        }
        EXPECT_EQ(next, std::vector(THREADS, LINES));
    }
    EXPECT_GT(_directory.list(".dat").size(), 10u);
    for (const std::string& name : _directory.list(".dat")) {
        expectComplete(name, _settings.syncSize);
    }
}

}  // namespace
}  // namespace Quarrix
