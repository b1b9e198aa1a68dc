/*
 * Walks and searches logs of binary records, decodes their bodies into message blocks and writes
 * new records. Small helpers build a log as a string, open it, move an iterator and reduce its
 * place to an offset, or to END when it is done. The iterator tests cut, damage or stretch such
 * logs and check which records are still found. Decoding goes through MsgIteratorTest, which also
 * captures what is reported on standard error. MsgWriteTest covers the other direction, from a
 * message in a block to the bytes of a record.
 */
#include "qxapi/Backend/Sorvik/MsgIterator.h"

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "qxapi/Backend/Common/TimeUtil.h"
#include "tests/support/LogInMemory.h"
#include "tests/support/Messaging.h"

namespace Sorvik {
namespace {

using namespace std::string_literals;
using namespace Testing;
using Quarrix::JsonFromClient;
using testing::ElementsAre;
using testing::StartsWith;

constexpr int64_t T0 = 1'500'000'000'000'000'000;
constexpr int64_t HOUR = 3'600'000'000'000;
constexpr MsgType_t UNKNOWN_ID = 0x1234;
constexpr int END = -1;

/// Fifteen bytes.
std::string record(int64_t nsecs = T0, MsgType_t id = JsonFromClient::ID) {
    return logRecord(id, nsecs, "\2ab");
}

std::string junk(size_t size) {
    return std::string(size, '\xEE');
}

int place(const MsgIterator& it) {
    return it.done() ? END : it.tell();
}

std::vector<int> walk(const std::string& contents) {
    const auto file = openLog(contents);
    std::vector<int> offsets;
    for (MsgIterator it(file.get()); !it.done(); ++it) {
        offsets.push_back(it.tell());
    }
    return offsets;
}

// Takes the arguments of the jump as a pack because seeklast has none, while seek and seekpos take
// a position.
template <typename... Position>
int placeAfter(void (MsgIterator::*jump)(Position...), const std::string& contents, Position... pos) {
    const auto file = openLog(contents);
    MsgIterator it(file.get());
    (it.*jump)(pos...);
    return place(it);
}

struct MsgIteratorTest : testing::Test {
    /// Decodes the first record, and keeps what that wrote to standard error.
    const MsgControl* decodeFirst(const std::string& contents, size_t maxsize = sizeof block) {
        const auto file = openLog(contents);
        testing::internal::CaptureStderr();
        const MsgControl* const control = MsgIterator(file.get()).decode(block, maxsize);
        report = testing::internal::GetCapturedStderr();
        return control;
    }

    MessagingScope messaging;
    alignas(MSG_BLOCK_ALIGNMENT) char block[1024];
    std::string report;
};
using MsgIteratorDeathTest = MsgIteratorTest;

TEST_F(MsgIteratorTest, ReadsARecord) {
    // The fields are little-endian: 0D 00 is the length 13, 16 F2 the type 0xF216, and the next
    // eight bytes are T0.
    const auto file = openLog("\x0D\x00\x16\xF2\x00\x00\x16\x7B\x0D\x12\xD1\x14\x02\x61\x62"s);
    MsgIterator it(file.get());
    EXPECT_EQ(it.length(), 13);
    EXPECT_EQ(it.id(), 0xF216);
    EXPECT_EQ(it.nsecs(), T0);

    const MsgControl* const control = it.decode(block, sizeof block);
    // Closed before the text is read, to show that the decoded message keeps no reference to the
    // file.
    file->close();
    EXPECT_STREQ(payloadOf<JsonFromClient>(control).contents.c_str(), "ab");
}

TEST_F(MsgIteratorTest, OpensNothingButAReadableFile) {
    EXPECT_EQ(MsgLogFile::open("/no/such/file", Quarrix::__protocol), nullptr);
    EXPECT_EQ(MsgLogFile::open("/", Quarrix::__protocol), nullptr);
}

TEST_F(MsgIteratorTest, VisitsExactlyTheWholeRecordsWhereverTheFileIsCut) {
    const std::string log = record() + record() + record();
    std::vector<int> whole;
    for (int size = 0; size <= 45; ++size) {
        // Another record becomes whole at 15, 30 and 45 bytes. A cut at 29 still yields just the
        // record at 0, and the one at 15 cannot be reached by any of the jumps.
        if (size > 0 && size % 15 == 0) {
            whole.push_back(size - 15);
        }
        const std::string cut = log.substr(0, size);
        EXPECT_EQ(walk(cut), whole) << size;
        EXPECT_EQ(placeAfter(&MsgIterator::seek, cut, 15), size >= 30 ? 15 : END) << size;
        EXPECT_EQ(placeAfter(&MsgIterator::seekpos, cut, 1), size >= 30 ? 15 : END) << size;
        EXPECT_EQ(placeAfter(&MsgIterator::seeklast, cut), whole.empty() ? END : whole.back()) << size;
    }
}

TEST_F(MsgIteratorTest, StaysAtTheEndWhichComparesAsTheBeginning) {
    const auto file = openLog(record() + record());
    const MsgIterator first(file.get());
    MsgIterator it = first;
    ++it;
    EXPECT_EQ(it.compare(first), 1);
    EXPECT_EQ(first.compare(it), -1);
    EXPECT_TRUE(it != first);

    // The first step passes the last record and the second must stay at the end. There the
    // iterator compares equal to one at offset 0, so a loop has to ask done() and not compare
    // positions.
    ++ ++it;
    EXPECT_TRUE(it.done());
    EXPECT_TRUE(it == first);
}

TEST_F(MsgIteratorTest, PositionsOutsideTheFileLeadToTheEnd) {
    // 30 is the size of the file, the first position that can hold no record.
    for (const int pos : {INT32_MIN, -1, 30, 31, INT32_MAX}) {
        EXPECT_EQ(placeAfter(&MsgIterator::seek, record() + record(), pos), END) << pos;
        EXPECT_EQ(placeAfter(&MsgIterator::seekpos, record() + record(), pos), END) << pos;
    }
}

TEST_F(MsgIteratorTest, SplitsTimeStampsBeyond2038) {
    // The second time is above 2,147,483,647 and does not fit in a signed 32-bit number. The 3007
    // nanoseconds added are cut to 3 microseconds.
    for (const int64_t secs : {int64_t{1'500'000'000}, int64_t{4'102'444'800}}) {
        const auto file = openLog(record(secs * 1'000'000'000 + 3'007));
        const MsgIterator it(file.get());
        EXPECT_EQ(it.secs(), secs);
        EXPECT_EQ(it.usecs(), 3);
    }
}

// The second record may be at most one hour older than the first of the file and must be less than
// 167 hours newer. The rows with INT64_MAX and INT64_MIN put the limits outside the 64-bit range,
// where a plain sum or difference would wrap and misjudge the record.
TEST_F(MsgIteratorTest, JudgesARecordByItsTimeAndType) {
    const struct {
        int64_t first;
        std::string second;
        bool plausible;
    } cases[] = {
        {T0, record(T0 - HOUR), true},           {T0, record(T0 - HOUR - 1), false},
        {T0, record(T0 + 167 * HOUR - 1), true}, {T0, record(T0 + 167 * HOUR), false},
        {T0, record(T0, UNKNOWN_ID), false},     {INT64_MAX, record(INT64_MAX), true},
        {INT64_MAX, record(INT64_MIN), false},   {INT64_MIN, record(INT64_MIN), true},
        {INT64_MIN, record(INT64_MAX), false},
    };
    for (const auto& [first, second, plausible] : cases) {
        SCOPED_TRACE(testing::PrintToString(second));
        const std::string log = record(first) + second;
        EXPECT_EQ(placeAfter(&MsgIterator::seeklast, log), plausible ? 15 : 0);
        // A record is accepted as a starting point if what follows it is plausible too, so a bad
        // second record also rules out the first.
        EXPECT_EQ(placeAfter(&MsgIterator::seekpos, log, 0), plausible ? 0 : END);
    }
    EXPECT_EQ(placeAfter(&MsgIterator::seeklast, std::string(100, '\0')), END);
    EXPECT_EQ(placeAfter(&MsgIterator::seekpos, std::string(100, '\0'), 0), END);
}

TEST_F(MsgIteratorTest, SearchesAcrossDamageFor64KiB) {
    // The records start at 0, 20, 55 and 70. Those at 0 and 20 run into junk, so the search goes
    // on to 55, from where whole records reach the end.
    const std::string damaged = record() + junk(5) + record() + junk(20) + record() + record();
    EXPECT_EQ(placeAfter(&MsgIterator::seekpos, damaged, 0), 55);

    const std::string wide = record() + junk(65536) + record();
    // The last record starts at 65551. From 16 that is 65535 bytes on and still found; from 15 it
    // is 65536 and too far.
    EXPECT_EQ(placeAfter(&MsgIterator::seekpos, wide, 16), 15 + 65536);
    EXPECT_EQ(placeAfter(&MsgIterator::seekpos, wide, 15), END);

    // Backwards, the last 65536 bytes are searched. The file has 65551 bytes, so the search
    // reaches back to exactly 15; with one more byte of junk it stops at 16.
    EXPECT_EQ(placeAfter(&MsgIterator::seeklast, record() + record() + junk(65536 - 15)), 15);
    EXPECT_EQ(placeAfter(&MsgIterator::seeklast, record() + record() + junk(65536 - 14)), END);
}

TEST_F(MsgIteratorTest, WalksBeyond2GiB) {
    // 65525 bytes of body and 10 of type and time make 65535, the largest length that sixteen bits
    // can state.
    const std::string longest = logRecord(JsonFromClient::ID, T0, junk(65525));
    constexpr size_t COUNT = 32'800;
    const LogInMemory log;
    for (size_t i = 0; i < COUNT; ++i) {
        // Writes just the 12 header bytes of each record and leaves the body as a gap, since
        // walking needs no more than the length, type and time. 32,800 records of 65,537 bytes
        // come to 2,149,613,600 bytes, just above 2^31.
        log.write(i * longest.size(), std::string_view(longest).substr(0, 12));
    }
    log.write(COUNT * longest.size(), record(T0 + 1));

    const auto file = log.open();
    ASSERT_GT(file->length(), size_t{1} << 31);
    MsgIterator it(file.get());
    size_t visited = 0;
    for (; !it.done(); ++it) {
        ++visited;
    }
    EXPECT_EQ(visited, COUNT + 1);
    it.seeklast();
    // Compared as a pointer because this offset is too large for an int.
    EXPECT_EQ(it.getCurrent(), file->end() - 15);
}

TEST_F(MsgIteratorTest, ReportsABadBodyAndNeverReadsIntoTheNextRecord) {
    // Turns the length 13 into 3, less than the 10 bytes that type and time take.
    const std::string shortLength = "\x03"s + record().substr(1);
    const std::string tooLarge = "\x7F" + std::string(127, 'x');
    // The other cases are an empty body, a text that claims three bytes where two are left, and a
    // text that needs 128 bytes in a block of 256 whose first 128 are the control record. The good
    // record behind each would supply bytes to a read that went too far.
    for (const std::string& bad :
         {logRecord(JsonFromClient::ID, T0, ""), shortLength, logRecord(JsonFromClient::ID, T0, "\3ab"),
          logRecord(JsonFromClient::ID, T0, tooLarge)}) {
        const MsgControl* const control = decodeFirst(bad + record(), 256);
        EXPECT_THAT(report, StartsWith("MsgLogFile::decode(...) caught exception: "));
        EXPECT_TRUE(payloadOf<JsonFromClient>(control).contents.empty());
    }
}

TEST_F(MsgIteratorTest, KeepsTheMembersBeforeTheDamage) {
    using Quarrix::HeartbeatMessage;
    // 0E is the zigzag form of 7, then come the count 2 and the elements 1 and 2. The body ends
    // there, which is reported, but the members read so far are kept.
    const auto& heartbeat =
        payloadOf<HeartbeatMessage>(decodeFirst(logRecord(HeartbeatMessage::ID, T0, "\x0E\x02\x02\x04")));
    EXPECT_NE(report, "");
    EXPECT_EQ(heartbeat.contents.timeApiServer, 7);
    EXPECT_THAT(heartbeat.contents.activeFeeds, ElementsAre(1, 2));
}

// A damaged body is reported and leaves a usable message, but without a known type there is no
// message to build, so this throws and reports nothing.
TEST_F(MsgIteratorTest, ThrowsForAnUnknownType) {
    const auto file = openLog(record(T0, UNKNOWN_ID));
    testing::internal::CaptureStderr();
    EXPECT_THROW(MsgIterator(file.get()).decode(block, sizeof block), std::runtime_error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(MsgIteratorDeathTest, StopsAtMisuse) {
    const auto file = openLog(record());
    MsgIterator it(file.get());
    // The record's length is 13, one more than the size allowed here.
    EXPECT_DEATH(it.decode(block, 12), "_hdr.length <= maxsize");
    EXPECT_DEATH((++it).decode(block, sizeof block), "_cur != 0");
    file->close();
    EXPECT_DEATH(MsgIterator{file.get()}, "_file->end");
}

struct MsgWriteTest : testing::Test {
    std::string written(const std::string& contents) {
        const MsgControl* const control = MsgControl::initialize("", block.data(), block.size(), nullptr,
                                                                 Quarrix::__protocol, JsonFromClient::ID);
        payloadOf<JsonFromClient>(control).contents = contents;
        // Replaces the stream to drop both the earlier bytes and a fail state left by a refused
        // message.
        stream = {};
        msgWrite(block.data(), stream);
        return stream.str();
    }

    MessagingScope messaging;
    std::vector<char> block = std::vector<char>(100'000);
    std::ostringstream stream;
};

TEST_F(MsgWriteTest, StampsARecordWithTheSystemClock) {
    const auto now = [] { return std::chrono::system_clock::now().time_since_epoch().count(); };
    // The override must not reach the stamp, which has to lie between two readings of the system
    // clock. It is set back to 0 before the checks, so that it does not carry over into other
    // tests.
    Quarrix::TimeUtil::setOverrideTime(T0);
    const int64_t before = now();
    const std::string bytes = written("ab");
    const int64_t after = now();
    Quarrix::TimeUtil::setOverrideTime(0);

    const int64_t stamp = MsgIterator(openLog(bytes).get()).nsecs();
    EXPECT_EQ(bytes, record(stamp));
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

// 65522 bytes of text, 3 of length and 10 of type and time make exactly 65535, and the next record
// starts at 65537. One byte more no longer fits the length field, and 70000 would leave a
// believable 4477 in its sixteen bits. A refused message writes nothing and sets the stream's fail
// state.
TEST_F(MsgWriteTest, RefusesAMessageTooLongForARecord) {
    // The length of such a string takes three bytes.
    EXPECT_THAT(walk(written(std::string(65522, 'x')) + record()), ElementsAre(0, 65537));
    EXPECT_TRUE(stream.good());

    for (const size_t size : {65523, 70000}) {
        EXPECT_EQ(written(std::string(size, 'x')), "") << size;
        EXPECT_TRUE(stream.fail()) << size;
    }
}

}  // namespace
}  // namespace Sorvik
