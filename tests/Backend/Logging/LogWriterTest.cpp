/*
 * Checks what the writer thread makes of each entry: a line of text, records in the binary log, a
 * line for syslog and a place on the debug page, along with its reports when a queue, a message or
 * a file gives trouble. The clock stands still, so time stamps and file names can be spelled out.
 * To act inside the writer, a test installs a piece of work with configureWithProcessor() and sets
 * it off with callProcessor(). Results are read after finalize(), or polled for while the writer
 * still runs.
 */
#include <sched.h>
#include <syslog.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <future>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "qxapi/Backend/Common/ThreadRegistry.h"
#include "qxapi/Backend/Logging/AsyncProcessor.h"
#include "qxapi/Backend/Logging/LogManagerImpl.h"
#include "qxapi/Backend/Logging/LoggingInit.h"
#include "qxapi/generated/QXProtocol/BatchesCompletedMessage.h"
#include "qxapi/generated/QXProtocol/LogMessage.h"
#include "qxapi/generated/QXProtocol/PadMessage.h"
#include "tests/Backend/Logging/Interposed.h"
#include "tests/Backend/Logging/LoggingFixture.h"

QX_LOG_DECLARE_LOGGER("API");

namespace Quarrix {
namespace {

using namespace Testing;
using testing::_;
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::FieldsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// The fixture is its own processor, which lets a test run code on the writer thread, where it can
// block, throw or look around.
class LogWriterTest : public LoggingTest, AsyncProcessor {
protected:
    LogWriterTest() { stopClockAt(SOME_TIME); }

    ~LogWriterTest() override {
        // The writer calls process() on this object, so it has to end before the processor is
        // withdrawn and _work is destroyed.
        LoggingInit::finalize();
        registerProcessor(LogEntry::ASYNC_COMMAND, nullptr);
    }

    /// Configures the manager, with a processor that runs `work`.
    void configureWithProcessor(std::function<void()> work) {
        _work = std::move(work);
        registerProcessor(LogEntry::ASYNC_COMMAND, this);
        configure();
    }

    static void callProcessor() {
        // The line number carries the command. At WARN the entry sets the batch off, so the writer
        // gets it without a flush.
        QX_LOG_ENTRY(QX_LOG_LOGGER->newEntry(LogLevel::LOGWARN, nullptr, LogEntry::ASYNC_COMMAND, nullptr));
    }

    /// Waits until the debug page shows an empty queue and `count` processed entries.
    static bool writerReaches(size_t count) {
        const std::string cells = "<td>0</td>\n   <td>" + std::to_string(count) + "</td>";
        return eventually([&] { return debugPage().find(cells) != std::string::npos; });
    }

private:
    void process(LogEntry* /*entry*/) override { _work(); }

    std::function<void()> _work;
};

TEST_F(LogWriterTest, ATextLineHasItsColumns) {
    configure();
    const int line = __LINE__ + 2;
    errno = ENOENT;
    QX_LOG_INFO("a\nb " << 42 << ' ' << ferror);
    // The INFO line waits in the main thread's batch; without this flush the other thread's lines
    // would come first.
    manager().flush();
    std::thread([] {
        ThreadRegistry::registerThread("fourteen chars");
        manager()
            .getLog("BinaryLog", LogLevel::LOGDEBUG)
            ->log(LogLevel::LOGDEBUG, nullptr, 7, "f", "no file");
        QX_LOG_LOGGER->log(LogLevel::LOGCRITICAL, "dir/x.cpp", 7, nullptr, "no function");
    }).join();
    callProcessor();
    LoggingInit::finalize();

    // A newline in the text turns into a semicolon, the thread's name is cut to 10 characters and
    // the logger's to 6, and the file loses its directory. An entry without a file has no braces,
    // and one without a function has an empty field.
    EXPECT_THAT(textLines(),
                ElementsAre("2026-12-18.03:12:12,123456 |INFO |Main      |API   | {LogWriterTest.cpp:" +
                                std::to_string(line) + ":TestBody} a;b 42 No such file or directory",
                            "2026-12-18.03:12:12,123456 |DEBUG|fourteen c|Binary| no file",
                            "2026-12-18.03:12:12,123456 |CRIT |fourteen c|API   | {x.cpp:7:} no function"));
}

TEST(LogLevelTagTest, EveryLevelHasItsTag) {
    std::vector<std::string> tags;
    for (int level = LogLevel::LOGMESSAGE; level <= LogLevel::LOGDEBUG; ++level) {
        tags.emplace_back(LogManagerImpl::level2string(static_cast<LogLevel::Type>(level)));
    }
    EXPECT_THAT(tags, ElementsAre("MESSG", "CRIT ", "ERROR", "WARN ", "INFO ", "TRACE", "DEBUG"));
}

TEST_F(LogWriterTest, AnEntryBecomesARecordAndItsMessageAnother) {
    configure();
    const ShpMessage msg = Message::CREATE_MESSAGE(PadMessage);
    payloadOf<PadMessage>(msg).padding = "p\nq";
    QX_LOG_LOGGER->log(LogLevel::LOGTRACE, "dir/x.cpp", 7, "f", "a\nb", msg);
    QX_LOG_MESSAGE("", msg);
    stopClockAt(SOME_TIME + 5);
    LoggingInit::finalize();

    const auto dump = AllOf(StartsWith("<PadMessage "), HasSubstr("p;q"), EndsWith(">"));
    ASSERT_THAT(textBodies(), ElementsAre(_, dump));
    EXPECT_EQ(textBodies()[0], "a;b --- " + textBodies()[1]);

    const std::vector<Record> records = recordsOf("app.2026-12-18.031212.dat");
    std::vector<std::pair<int, Timestamp_t>> heads;
    for (const Record& record : records) {
        heads.emplace_back(int{record.head.id}, record.head.nsecs - SOME_TIME);
    }
    // Two records open the file. Then come the line, its message, the second message, which has no
    // line record because its text is empty, and the closing record. Entries keep the time at
    // which they were logged, while the last record shows the clock at shut-down.
    ASSERT_EQ(heads, (decltype(heads){{0, 0}, {1, 0}, {0xD020, 0}, {2, 0}, {2, 0}, {1, 5}}));
    const auto& l = payloadOf<LogMessage>(records[2].message);
    EXPECT_THAT(std::tie(l.timestamp, l.level, l.lineno), FieldsAre(SOME_TIME, LogLevel::LOGTRACE, 7));
    EXPECT_THAT((std::vector<std::string>{l.thread.c_str(), l.logger.c_str(), l.filename.c_str(),
                                          l.function.c_str(), l.description.c_str()}),
                ElementsAre("Main", "API", "dir/x.cpp", "f", "a\nb"));
    EXPECT_TRUE(payloadOf<PadMessage>(records[3].message) == payloadOf<PadMessage>(msg));
}

TEST_F(LogWriterTest, SyslogGetsInfoAndWorse) {
    _settings.text = _settings.binary = false;
    configure();
    for (int level = LogLevel::LOGMESSAGE; level <= LogLevel::LOGDEBUG; ++level) {
        // The text is data and not a format, so the percent sign has to arrive untouched; the
        // final newline becomes a semicolon.
        QX_LOG_LOGGER->log(static_cast<LogLevel::Type>(level), "x.cpp", 1, "f", "100%s\n");
    }
    _settings.profile = "P1";
    configure();
    QX_LOG_INFO("labelled");
    LoggingInit::finalize();

    EXPECT_THAT(
        takeSyslog(),
        ElementsAre(FieldsAre("app", LOG_LOCAL6 | LOG_CRIT, ".03:12:12,123456 [CRIT ] 100%s;\n"),
                    FieldsAre("app", LOG_LOCAL6 | LOG_ERR, ".03:12:12,123456 [ERROR] 100%s;\n"),
                    FieldsAre("app", LOG_LOCAL6 | LOG_WARNING, ".03:12:12,123456 [WARN ] 100%s;\n"),
                    FieldsAre("app", LOG_LOCAL6 | LOG_INFO, ".03:12:12,123456 [INFO ] 100%s;\n"),
                    FieldsAre("app", LOG_LOCAL6 | LOG_INFO, ".03:12:12,123456 [INFO ] (P1) labelled\n")));
    EXPECT_THAT(_directory.list(), IsEmpty());
}

TEST_F(LogWriterTest, TheDebugPageShowsTheNewest64Lines) {
    _settings.syslog = false;
    configure();
    std::string ring;
    for (int i = 0; i <= 64; ++i) {
        QX_LOG_INFO("a<" << i << '>');
        QX_LOG_TRACE("too mild");
        ring.insert(0, i == 0 ? "" : ".03:12:12,123456 [INFO ] a&lt;" + std::to_string(i) + "&gt;\n");
    }
    manager().flush();
    // 65 INFO and 65 TRACE lines: an entry counts as processed even if the page does not show it.
    EXPECT_TRUE(writerReaches(130));
    EXPECT_THAT(debugPage(), AllOf(StartsWith("<pre>\n" + ring + "</pre>\n"), HasSubstr("log queue size"),
                                   HasSubstr("nb processed")));
    EXPECT_THAT(takeSyslog(), IsEmpty());
}

TEST_F(LogWriterTest, QueueAlarmsRiseABandAtATimeAndClearAtTheirLowMarks) {
    _settings.binary = _settings.syslog = false;
    _settings.profile = "P1";
    std::promise<void> held;
    std::promise<void> released;
    // Holds the writer until the test lets go. A promise takes one value, so this work may run
    // just once.
    configureWithProcessor([&] {
        held.set_value();
        released.get_future().wait();
    });
    callProcessor();
    held.get_future().wait();
    constexpr size_t LINES = 10'002;
    for (size_t i = 0; i < LINES; ++i) {
        // TRACE does not reach syslog, which leaves that to the alarms, and the empty text tells
        // these lines from alarms in the text log.
        QX_LOG_TRACE("");
    }
    // Hands over the rest of the batch, so that the writer faces all 10'002 lines when it is
    // released.
    manager().flushAndWait();
    released.set_value();
    // The order to stop would count as an entry.
    ASSERT_TRUE(writerReaches(LINES + 1));
    LoggingInit::finalize();

    std::vector<std::pair<size_t, std::string>> alarms;
    size_t queued = LINES;
    for (const std::string& body : textBodies()) {
        // An empty body is one line taken off the queue, so each alarm is paired with the number
        // of lines still waiting when it was written.
        body.empty() ? void(--queued) : void(alarms.emplace_back(queued, body));
    }
    const std::string tail = ", Max Elapsed write time 0";
    // The queue is above all three thresholds from the start, but the alarms rise one per entry,
    // hence 10'002, 10'001 and 10'000. They clear in the opposite order, at 5000, 1000 and 300.
    ASSERT_EQ(
        alarms,
        (decltype(alarms){
            {10'002, "[WARN ] (P1) Logger WARNING: Logger queue reached WARN threshold 1000" + tail},
            {10'001, "[CRIT ] (P1) Logger ERROR: Logger queue reached CRITICAL threshold 5000" + tail},
            {10'000, "[CRIT ] (P1) Logger CRITICAL: Logger queue reached MAX threshold 10000" + tail},
            {5000, "[CRIT ] (P1) Logger CRITICAL: Logger queue crossed MAX low threshold 10000" + tail},
            {1000, "[CRIT ] (P1) Logger ERROR: Logger queue crossed CRITICAL low threshold 5000" + tail},
            {300, "[WARN ] (P1) Logger WARNING: Logger crossed WARN low threshold 1000" + tail}}));

    const std::vector<SyslogLine> syslog = takeSyslog();
    ASSERT_EQ(syslog.size(), alarms.size());
    EXPECT_THAT(syslog[0],
                FieldsAre("app", LOG_LOCAL6 | LOG_WARNING, ".03:12:12,123456 " + alarms[0].second + '\n'));
}

TEST_F(LogWriterTest, TheWriterHasItsNameAndItsProcessors) {
    cpu_set_t wanted;
    CPU_ZERO(&wanted);
    // The CPU in use at this moment is one that the process may run on.
    CPU_SET(static_cast<size_t>(::sched_getcpu()), &wanted);
    manager().setAffinity(wanted);
    cpu_set_t found{};
    std::string name;
    configureWithProcessor([&] {
        ::sched_getaffinity(0, sizeof found, &found);
        name = ThreadRegistry::getName(::pthread_self());
    });
    callProcessor();
    // Ends the writer, so found and name are complete before they are read.
    LoggingInit::finalize();
    EXPECT_TRUE(CPU_EQUAL(&found, &wanted));
    EXPECT_EQ(name, "Logger");
    EXPECT_THAT(textLines(), IsEmpty());
}

TEST_F(LogWriterTest, AMessageIsWrittenIfItFitsARecordAndReportedOtherwise) {
    configureWithProcessor([] { throw std::runtime_error("out of order"); });
    const ShpMessage large = Message::CREATE_MESSAGE(BatchesCompletedMessage);
    auto& batches = payloadOf<BatchesCompletedMessage>(large).batchesCompleted;
    batches.resize(8000);
    std::fill(batches.begin(), batches.end(), INT32_MAX);
    QX_LOG_MESSAGE("large", large);

    // No block holds so much, so this one borrows its storage.
    std::vector<char> storage(3 << 20);
    // Declared before huge, so that storage and allocator outlive the message built in them;
    // finalize() lets go of the entry's reference before that.
    Sorvik::BufferAllocator allocator(storage.data(), 3 << 20, "here", "huge");
    const ShpMessage huge = Message::CREATE_MESSAGE(PadMessage);
    (new (huge->getPayload()) PadMessage(allocator))->padding = std::string(2 << 20, 'x');
    QX_LOG_MESSAGE("huge", huge);
    callProcessor();
    LoggingInit::finalize();

    const std::vector<Record> records = recordsOf("app.2026-12-18.031212.dat");
    // Records 0 and 1 open the file and 2 is the line "large", so its message is number 3.
    EXPECT_GT(records.at(3).head.recordSize(), 40'000u);
    EXPECT_TRUE(payloadOf<BatchesCompletedMessage>(records.at(3).message) ==
                payloadOf<BatchesCompletedMessage>(large));
    EXPECT_THAT(binaryBodies(),
                ElementsAre("large", "huge", StartsWith("Failed to write a message to the binary log: "),
                            "Failed to process an asynchronous entry: out of order"));
    EXPECT_EQ(textBodies().at(1).size(), (1u << 20) - 1);
}

TEST_F(LogWriterTest, ALineThatOutgrowsItsBlockIsMarked) {
    configure();
    // Name and text make 36'000 characters, too many for the block, so a mark replaces the text
    // and the level rises from TRACE to CRITICAL. In the second line the names alone make 40'000,
    // and a report takes its place.
    const std::string name(20'000, 'n');
    const std::string text(16'000, 't');
    QX_LOG_LOGGER->log(LogLevel::LOGTRACE, name.c_str(), 1, "f", text.c_str());
    QX_LOG_LOGGER->log(LogLevel::LOGTRACE, name.c_str(), 1, name.c_str(), "not even the names fit");
    LoggingInit::finalize();

    EXPECT_THAT(binaryBodies(),
                ElementsAre("<OVERFLOW>", StartsWith("Failed to write a line to the binary log: ")));
    EXPECT_EQ(payloadOf<LogMessage>(recordsOf("app.2026-12-18.031212.dat").at(2).message).level,
              LogLevel::LOGCRITICAL);
    // The text log cuts the columns in front at 256 characters and keeps the text whole.
    EXPECT_EQ(textLines().at(0).substr(255), 'n' + text);
}

TEST_F(LogWriterTest, AWriterWithoutMemoryEndsAndTheNextOneCarriesOn) {
    configureWithProcessor([] { throw std::bad_alloc(); });
    callProcessor();
    QX_LOG_WARN("stranded");
    // The bad_alloc ends the writer, which leaves the stranded line in the queue until configure()
    // starts another one.
    ASSERT_TRUE(eventually([&] { return _events.badAllocs == 1; }));
    configure();
    ASSERT_TRUE(eventually([&] { return !textLines().empty(); }));
    QX_LOG_WARN("later");
    LoggingInit::finalize();
    EXPECT_THAT(textBodies(), ElementsAre("stranded", "later"));
}

TEST_F(LogWriterTest, AFailedWriteIsReportedAndPausesTheBinaryLogUntilARoll) {
    _settings.syncSize = 4096;
    configure();
    {
        // The fault hits binary logs alone, so the report can reach the text log. It has to last
        // until the report shows, because the writer works at its own pace.
        const auto faults = FaultyWrites::failing(ENOSPC);
        QX_LOG_WARN("no room");
        ASSERT_TRUE(eventually([&] { return textLines().size() == 2; }));
    }
    // After the failure the binary log drops lines until a roll opens a new file.
    QX_LOG_WARN("paused");
    manager().rollLogs();
    for (int i = 0; i < 100; ++i) {
        QX_LOG_INFO("resumed");
    }
    manager().rollLogs();
    // Two calls, each of which rolls the binary and the text log.
    ASSERT_TRUE(eventually([&] { return _events.rolls == 4; }));
    {
        const auto faults = FaultyWrites::failing(EIO);
        QX_LOG_INFO("the very last line");
        // Shutting down while the fault lasts shows that the report of the last failed write still
        // reaches the text log before it closes.
        LoggingInit::finalize();
    }

    EXPECT_EQ(binaryBodies(), std::vector<std::string>(100, "resumed"));
    expectComplete("app.2026-12-18.031213.dat", 4096);
    const std::string file = _directory.path("app.2026-12-18.03121");
    EXPECT_THAT(textLines()[1], AllOf(HasSubstr("|CRIT |Logger    |Binary| "),
                                      EndsWith("} File system is full. Could not write log file '" + file +
                                               "2.dat'. Closing.")));
    EXPECT_THAT(textLines().back(),
                AllOf(HasSubstr("|ERROR|"), EndsWith("} Error writing to log file: '" + file + "4.dat'.")));
}

}  // namespace
}  // namespace Quarrix
