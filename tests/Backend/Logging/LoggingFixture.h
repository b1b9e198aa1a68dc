#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qxapi/Backend/Logging/LogManager.h"
#include "tests/support/Messaging.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryDirectory.h"

namespace Testing {

/// 2026-12-18 03:12:12.123456789 UTC.
inline constexpr Quarrix::Timestamp_t SOME_TIME = 1'797'563'532'123'456'789;

/// One record of a binary log, decoded.
struct Record {
    size_t offset;
    Sorvik::MsgHead head;
    Quarrix::ShpMessage message;
};

struct EventCounter : Quarrix::LogEventHandler {
    void onLogEvent(int event) override { ++(event == EVENT_ROLLED ? rolls : badAllocs); }

    std::atomic<int> rolls{0};
    std::atomic<int> badAllocs{0};
};

/// Whether `condition` comes true within ten seconds.
bool eventually(const std::function<bool()>& condition);

/// A directory for logs, and the means to read them back.
class LogDirectoryTest : public testing::Test {
protected:
    ~LogDirectoryTest() override { stopClockAt(0); }

    static void stopClockAt(Quarrix::Timestamp_t time) { Quarrix::TimeUtil::overrideSystemTime = time; }

    /// The lines of all text files, in order and without their newlines.
    std::vector<std::string> textLines() const;

    /// The same without their prefixes.
    std::vector<std::string> textBodies() const;

    /// Fails the test unless the file consists of whole records.
    std::vector<Record> recordsOf(const std::string& name) const;

    /// The descriptions of the log lines in all binary files.
    std::vector<std::string> binaryBodies() const;

    /// Checks that the file has its preamble and its postscript, and that a record starts at each multiple of
    /// `syncSize`.
    void expectComplete(const std::string& name, size_t syncSize = 0) const;

    Testing::ScopedEnvironment _timeZone{"TZ", "UTC"};
    MessagingScope _messaging;
    Testing::TemporaryDirectory _directory;
    EventCounter _events;
};

/// The logging service, started on the test's thread under the name "Main" and not yet configured.
class LoggingTest : public LogDirectoryTest {
protected:
    LoggingTest();
    ~LoggingTest() override;

    static Quarrix::LogManager& manager() { return *Quarrix::LogManager::instance(); }
    static std::string debugPage();

    /// Configures the manager with `_settings`.
    void configure();

    struct {
        std::string basename = "app";
        bool text = true;
        bool binary = true;
        bool syslog = true;
        unsigned maxFileSize = 1 << 20;
        unsigned syncSize = 0;
        unsigned batchSize = 128;
        std::string profile;
    } _settings;
};

}  // namespace Testing
