/*
 * Drives the binary and the text log directly, without a queue or a manager, and compares the
 * files they leave byte by byte or record by record. The clock stands still, so file names and
 * time stamps are known in advance. With the second unchanged, the binary log moves on to the next
 * free name for each file, whereas the text log continues the file it has. Both report to the same
 * event counter, so one roll of each makes two.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "qxapi/Backend/Logging/AsciiLog.h"
#include "qxapi/Backend/Logging/BinaryLog.h"
#include "qxapi/generated/QXProtocol/PadMessage.h"
#include "tests/Backend/Logging/Interposed.h"
#include "tests/Backend/Logging/LoggingFixture.h"
#include "tests/support/LogInMemory.h"

namespace Quarrix {
namespace {

using namespace Testing;
using testing::ElementsAre;
using testing::HasSubstr;

class LogFilesTest : public LogDirectoryTest {
protected:
    LogFilesTest() {
        stopClockAt(SOME_TIME);
        _binary.registerHandler(_events);
        _text.registerHandler(_events);
    }

    /// A record of `size` bytes, 14 at the least, that decodes as an empty VersionMessage if it is long
    /// enough.
    static std::string filler(size_t size) { return logRecord(0, 7, std::string(size - 12, '\0')); }

    // The text follows its length in two bytes, low byte first, which makes the whole record 14
    // bytes longer than the text. For 582 the length bytes are 0x46 and 0x02.
    static std::string padding(size_t characters) {
        const std::string length{static_cast<char>(characters), static_cast<char>(characters >> 8)};
        return logRecord(2, SOME_TIME, length + std::string(characters, 'x'));
    }

    void write(const std::string& record) { _binary.write(record.data(), record.size()); }

    const std::string _base = _directory.path("app");
    const std::string _postscript = logRecord(1, SOME_TIME, std::string(1, '\0'));
    BinaryLog _binary;
    AsciiLog _text;
};

TEST_F(LogFilesTest, PaddingEndsAtTheSyncMark) {
    _binary.configure(_base, 1024, 4096, true, true, false);
    for (const size_t size : {3500u, 1000u, 3082u, 14u}) {
        write(filler(size));
    }
    _binary.close();
    // 3500 bytes leave 596 before the mark at 4096: 14 of overhead and 582 of text. The records of
    // 1000 and 3082 then end at 8178, so the 14 bytes before 8192 take a padding record without
    // text.
    EXPECT_EQ(
        _directory.read("app.2026-12-18.031212.dat"),
        filler(3500) + padding(582) + filler(1000) + filler(3082) + padding(0) + filler(14) + _postscript);
}

TEST_F(LogFilesTest, PaddingSuitsAnySyncSizeAndRecordSize) {
    const std::vector<size_t> sizes = {40, 65537, 41, 4082, 4083, 32'000, 65537, 4096, 50'000, 64, 65537, 40};
    for (const size_t syncSize : {1u, 13u, 14u, 15u, 100u, 4096u, 65'536u, 70'000u, 98'165u}) {
        SCOPED_TRACE(syncSize);
        _binary.configure(_base, 1 << 20, syncSize, true, true, true);
        for (const size_t size : sizes) {
            write(filler(size));
        }
        _binary.close();

        const std::string name = _directory.list(".dat").back();
        // Where marks lie closer together than the largest record, 65537 bytes, that record has to
        // run across one, so those files are checked without marks.
        expectComplete(name, syncSize >= 70'000 ? syncSize : 0);
        std::vector<size_t> found;
        bool padded = false;
        for (const Record& record : recordsOf(name)) {
            if (record.head.nsecs == 7) {
                const size_t size = found.emplace_back(record.head.recordSize());
                const bool crossesMark = record.offset / syncSize != (record.offset + size - 1) / syncSize;
                EXPECT_TRUE(!padded || record.offset % syncSize == 0) << record.offset;
                // A record may cross a mark without padding in front of it if fewer than 14 bytes
                // were left, too few for the smallest padding record.
                EXPECT_TRUE(padded || !crossesMark || syncSize - record.offset % syncSize < 14)
                    << record.offset;
            }
            padded = record.head.id == PadMessage::ID;
        }
        EXPECT_EQ(found, sizes);
    }
}

TEST_F(LogFilesTest, ABinaryFileTakesTheNextFreeSecond) {
    _directory.write("app.2026-12-18.031213.dat", "somebody else's");
    // An empty mask lets the file's mode show just as the log asked for it.
    const mode_t mask = ::umask(0);
    _binary.configure(_base, 1024, 0, true, true, true);
    ::umask(mask);
    _binary.roll();
    _binary.remove();
    // Second 13 belongs to the other file, so the first roll takes 14. remove() deletes that one,
    // and this roll moves on to 15 instead of using 14 again.
    _binary.roll();
    write(filler(40));
    _binary.close();

    EXPECT_THAT(_directory.list(), ElementsAre("app.2026-12-18.031212.dat", "app.2026-12-18.031213.dat",
                                               "app.2026-12-18.031215.dat"));
    EXPECT_EQ(_directory.read("app.2026-12-18.031213.dat"), "somebody else's");
    expectComplete("app.2026-12-18.031212.dat");
    // Two records open the file and one ends it, around the filler.
    EXPECT_EQ(recordsOf("app.2026-12-18.031215.dat").size(), 4u);
    EXPECT_EQ(_events.rolls, 2);

    struct stat status {};
    ::stat(_directory.path("app.2026-12-18.031212.dat").c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0744u);
}

TEST_F(LogFilesTest, ALogRollsBeforeTheWriteThatWouldReachItsLimit) {
    // The limit counts units of 1024 bytes: 1023 bytes stay below a limit of 1, and one more would
    // reach it. The last limit is 2 to the power of 40 bytes, which must not wrap to 0 in 32 bits.
    const struct {
        unsigned limit;
        bool rollover;
        int rolls;
    } cases[] = {{1, true, 2}, {1, false, 0}, {1'073'741'824, true, 0}};
    for (const auto& c : cases) {
        _events.rolls = 0;
        _binary.configure(_base, c.limit, 0, c.rollover, true, false);
        _text.configure(_base, c.limit, c.rollover, true);
        const std::string bytes = filler(1023);
        write(bytes);
        _text.write(bytes.data(), 1023);
        EXPECT_EQ(_events.rolls, 0);
        write("x");
        _text.write("x", 1);
        EXPECT_EQ(_events.rolls, c.rolls);
        EXPECT_EQ(_binary.getCurrentFileSize(), c.rolls != 0 ? 1u : 1024u);
        // The size starts at zero with a roll, even though the stopped clock makes the text log
        // continue the same file.
        EXPECT_EQ(_text.getCurrentFileSize(), c.rolls != 0 ? 1u : 1024u);
    }
}

TEST_F(LogFilesTest, ATextFileOfTheSameSecondIsContinued) {
    const mode_t mask = ::umask(0);
    _text.configure(_base, 1024, true, true);
    ::umask(mask);
    _text.write("one\n", 4);
    _text.roll();
    _text.write("two\n", 4);
    stopClockAt(SOME_TIME + TimeUtil::ONE_SEC);
    _text.roll();
    _text.write("three\n", 6);
    EXPECT_EQ(_directory.read("app.2026-12-18.031212.txt"), "one\ntwo\n");
    EXPECT_EQ(_directory.read("app.2026-12-18.031213.txt"), "three\n");

    struct stat status {};
    ::stat(_directory.path("app.2026-12-18.031212.txt").c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0666u);
}

TEST_F(LogFilesTest, ShortAndInterruptedWritesAreCompleted) {
    // At five bytes a call, the record of 101 bytes needs at least 21 successful writes.
    const auto faults = FaultyWrites::piecemeal(5);
    _binary.configure(_base, 1024, 0, true, true, false);
    _text.configure(_base, 1024, true, true);
    write(filler(101));
    write(filler(40));
    _text.write("a line of some length\n", 22);
    _binary.close();
    EXPECT_EQ(_directory.read("app.2026-12-18.031212.dat"), filler(101) + filler(40) + _postscript);
    EXPECT_THAT(textLines(), ElementsAre("a line of some length"));
}

TEST_F(LogFilesTest, LogsThatLoseTheirDirectoryReportItAndResumeWithARoll) {
    const std::string link = _directory.path("link");
    // The logs reach their directory through a link to itself, so removing the link breaks their
    // path while the files stay where they are.
    ASSERT_EQ(::symlink(".", link.c_str()), 0);
    _binary.configure(link + "/app", 1024, 0, true, true, true);
    _text.configure(link + "/app", 1024, true, true);

    ::unlink(link.c_str());
    testing::internal::CaptureStderr();
    _binary.roll();
    _text.roll();
    write(filler(40));
    _text.write("lost\n", 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Failed to open log file '" + link +
                  "/app.2026-12-18.031213.dat': No such file or directory\n\n" +
                  "Failed to open log file: " + link + "/app.2026-12-18.031212.txt\n");
    // A roll that fails to open its file counts as well.
    EXPECT_EQ(_events.rolls, 2);

    ASSERT_EQ(::symlink(".", link.c_str()), 0);
    _binary.roll();
    _text.roll();
    _text.write("back\n", 5);
    // The 40 bytes written while no file was open are not part of the size.
    EXPECT_EQ(_binary.getCurrentFileSize(), _directory.read("app.2026-12-18.031213.dat").size());
    EXPECT_THAT(textLines(), ElementsAre("back"));
}

// A text log that cannot open its first file ends the process, whereas a failed roll merely
// reports.
TEST_F(LogFilesTest, AFirstTextFileThatCannotBeOpenedEndsTheProcess) {
    EXPECT_EXIT(_text.configure(_directory.path("missing/app"), 1, true, true), testing::ExitedWithCode(1),
                HasSubstr("Error: Failed to open log file '" +
                          _directory.path("missing/app.2026-12-18.031212.txt'.\n")));
}

}  // namespace
}  // namespace Quarrix
