/*
 * Runs the logging service for a test and reads back what it wrote to a temporary directory.
 * Constructing LoggingTest starts the service; the test then adjusts `_settings` and calls
 * configure(), which hands them to the manager together with the directory. Text logs are read
 * line by line, while binary logs go through walk(), which decodes each record for recordsOf() and
 * binaryBodies(). expectComplete() builds on recordsOf() to check the first two records, the last
 * one and the sync marks.
 */
#include "tests/Backend/Logging/LoggingFixture.h"

#include <chrono>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "qxapi/Backend/Common/ThreadRegistry.h"
#include "qxapi/Backend/Logging/LoggingInit.h"
#include "qxapi/Backend/Sorvik/MsgIterator.h"
#include "qxapi/generated/QXProtocol/QXProtocol.h"
#include "tests/Backend/Logging/Interposed.h"

namespace Testing {

using namespace Quarrix;

namespace {

/// Calls `visit` with each record of the file, which must consist of whole ones.
template <typename Visit>
void walk(const std::string& path, Visit visit) {
    const std::unique_ptr<Sorvik::MsgLogFile> file(Sorvik::MsgLogFile::open(path.c_str(), __protocol));
    // A fatal assertion returns from walk() alone, so the caller goes on with no records although
    // the test has failed.
    ASSERT_NE(file, nullptr) << path;
    size_t offset = 0;
    for (Sorvik::MsgIterator record(file.get()); !record.done(); ++record) {
        const Sorvik::MsgHead head = record.getHead();
        const char* body = record.getCurrent() + Sorvik::MsgHead::SIZE;
        visit(Record{offset, head, Message::decodeMessage(CALLSITE, head.id, body, head.bodySize())});
        offset += head.recordSize();
    }
    // The record sizes must add up to the length of the file, so bytes left over after the last
    // record fail the test.
    EXPECT_EQ(offset, file->length()) << path;
}

}  // namespace

// Tests the condition before the deadline, so one that already holds succeeds without a wait.
bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<std::string> LogDirectoryTest::textLines() const {
    std::vector<std::string> lines;
    for (const std::string& name : _directory.list(".txt")) {
        std::istringstream text(_directory.read(name));
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::string> LogDirectoryTest::textBodies() const {
    std::vector<std::string> lines = textLines();
    for (std::string& line : lines) {
        // The prefix ends at the first "} "; a line without one is kept whole.
        if (const size_t end = line.find("} "); end != std::string::npos) {
            line.erase(0, end + 2);
        }
    }
    return lines;
}

std::vector<Record> LogDirectoryTest::recordsOf(const std::string& name) const {
    std::vector<Record> records;
    walk(_directory.path(name), [&](const Record& record) { records.push_back(record); });
    return records;
}

std::vector<std::string> LogDirectoryTest::binaryBodies() const {
    std::vector<std::string> bodies;
    for (const std::string& name : _directory.list(".dat")) {
        walk(_directory.path(name), [&](const Record& record) {
            if (record.head.id == LogMessage::ID) {
                bodies.emplace_back(payloadOf<LogMessage>(record.message).description.c_str());
            }
        });
    }
    return bodies;
}

void LogDirectoryTest::expectComplete(const std::string& name, size_t syncSize) const {
    SCOPED_TRACE(name);
    const std::vector<Record> records = recordsOf(name);
    // Stops here on a short file, because the accesses by index below rely on these records.
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0].message->getMsgType(), 0);
    EXPECT_STREQ(payloadOf<ProtocolDefinitionMessage>(records[1].message).proto.c_str(), "(Not supported.)");
    EXPECT_EQ(records.back().message->getMsgType(), 1);
    EXPECT_EQ(records.back().head.recordSize(), 13u);

    std::set<size_t> starts;
    for (const Record& record : records) {
        starts.insert(record.offset);
    }
    // With a syncSize of 100 and the last record at 250, the marks are 100 and 200. A syncSize of
    // 0 must skip the loop, since the mark would never advance.
    for (size_t mark = syncSize; syncSize != 0 && mark < records.back().offset; mark += syncSize) {
        EXPECT_EQ(starts.count(mark), 1u) << "no record starts at " << mark;
    }
}

LoggingTest::LoggingTest() {
    takeSyslog();
    ThreadRegistry::registerThread("Main");
    LoggingInit::initialize();
    manager().registerHandler(_events);
}

LoggingTest::~LoggingTest() {
    // `_events` belongs to the base class and is destroyed after this body, so the registered
    // handler outlives the shutdown.
    LoggingInit::finalize();
    ThreadRegistry::finalize();
    gLogToConsole = false;
    gLogToConsoleLevel = LogLevel::LOGCRITICAL;
}

std::string LoggingTest::debugPage() {
    std::ostringstream page;
    manager().dumpDebug(page);
    return page.str();
}

void LoggingTest::configure() {
    const auto& s = _settings;
    manager().configure(_directory.path(), s.basename, s.maxFileSize, s.syncSize, true, s.binary,
                        s.maxFileSize, true, s.text, s.syslog, s.batchSize, TimeUtil::ONE_HOUR, s.profile);
}

}  // namespace Testing
