/*
 * Exercises the life of a message: creation from a shared pool of blocks, decoding, encoding,
 * copying, dumping and release by the last reference. A message keeps its payload and the storage
 * of its strings and lists in one fixed-size block, so many tests count free blocks or remaining
 * bytes. The fixture holds a MessagingScope for each test and checks at the end that no block is
 * still in use. The last test drives MessagingInit by itself, without the fixture.
 */
#include "qxapi/Backend/Messaging/QXMessaging/Message.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "qxapi/Backend/Common/FastOStream.h"
#include "qxapi/Backend/Sorvik/FastCodec.h"
#include "qxapi/generated/QXProtocol/QXProtocol.h"
#include "tests/support/Messaging.h"

namespace Quarrix {
namespace {

using namespace Testing;
using testing::ElementsAre;
using testing::HasSubstr;

/// A HeartbeatMessage: time 7, feeds 1 and 2, sequence number -3.
constexpr char HEARTBEAT[] = "\x0E\x02\x02\x04\x05";

ShpMessage decode(Sorvik::MsgType_t id, const std::string& body) {
    // The heap copy is exactly as long as the body, so a decoder that reads too far leaves the
    // allocation instead of hitting a spare NUL.
    const std::vector<char> exact(body.begin(), body.end());
    return Message::decodeMessage(CallSite("here:1"), id, exact.data(), exact.size());
}

size_t freeBlocks() {
    return Message::getAtomicPool().size();
}

struct MessageTest : testing::Test {
    // Runs after the test's local messages are gone and before `messaging` is destroyed. Free and
    // live blocks must then be equal in number, so a leaked message fails its test.
    ~MessageTest() override { EXPECT_EQ(freeBlocks(), Message::getAtomicPool().live()); }

    MessagingScope messaging;
};
using MessageDeathTest = MessageTest;

TEST_F(MessageTest, GoesBackToThePoolWithItsLastReference) {
    ShpMessage first = Message::CREATE_MESSAGE(TimerMessage);
    EXPECT_EQ(first->getcount(), 1);
    EXPECT_STREQ(first->getMsgName(), "TimerMessage");
    // The statistics belong to the descriptor and not to the message, so the reference stays valid
    // after the last release.
    const Sorvik::MsgStats& stats = first->getControl()->getDescriptor()->getStats();

    ShpMessage second = first;
    EXPECT_EQ(first->getcount(), 2);
    first.reset();
    // One of the 64 blocks is taken, however many references share it. The statistics count its
    // bytes when the block goes back, which is why `nalloc` is still 0 here.
    EXPECT_EQ(freeBlocks(), 63u);
    EXPECT_EQ(stats.nalloc, 0u);
    second.reset();
    EXPECT_EQ(freeBlocks(), 64u);
    EXPECT_EQ(stats.nalloc, sizeof(TimerMessage));

    EXPECT_THROW(Message::createMessage(CALLSITE, 0x1234), std::runtime_error);
}

TEST_F(MessageTest, DecodesABodyAndEncodesItAgain) {
    // Decoding stops after the last field and ignores the bytes that follow.
    const ShpMessage message = decode(HeartbeatMessage::ID, std::string(HEARTBEAT) + "trailing");
    const auto& heartbeat = payloadOf<HeartbeatMessage>(message);
    EXPECT_EQ(heartbeat.contents.timeApiServer, 7);
    EXPECT_THAT(heartbeat.contents.activeFeeds, ElementsAre(1, 2));
    EXPECT_EQ(heartbeat.feedSeqID, -3);

    char body[5];
    // The body needs exactly five bytes: a buffer of five is enough, four run out during encoding,
    // and an empty buffer is refused as an invalid argument.
    EXPECT_EQ(std::string(body, Message::encodeMessage(message, body, 5)), HEARTBEAT);
    EXPECT_THROW(Message::encodeMessage(message, body, 4), Sorvik::CodecError);
    EXPECT_THROW(Message::encodeMessage(message, body, 0), std::invalid_argument);
}

TEST_F(MessageTest, ReportsAndRefusesWhatItCannotDecode) {
    // `kind` completes the name of the standard exception in the report, and `reason` is a part of
    // its text. The cases are an unknown id (0x1234 is 4660), an empty body, a body without its
    // last byte, a text of 32639 characters that does not fit into a block beside its payload, and
    // a list whose count is beyond what a block can hold.
    const struct {
        Sorvik::MsgType_t id;
        std::string body;
        std::string kind;
        std::string reason;
    } cases[] = {
        {0x1234, "x", "runtime", "Invalid id '4660' for protocol 'Quarrix'"},
        {HeartbeatMessage::ID, "", "logic", "FastCodec cannot be constructed"},
        {HeartbeatMessage::ID, std::string(HEARTBEAT, 4), "runtime", "the input ends"},
        {JsonFromClient::ID, "\xFF\xFE\x01" + std::string(32639, 'x'), "logic",
         "exhausted memory block. (MsgName=JsonFromClient, Site=here:1)"},
        {HeartbeatMessage::ID, "\x0E\xFF\xFF" + std::string(40000, '\0'), "logic", "vector::_M_fill_insert"},
    };
    for (const auto& [id, body, kind, reason] : cases) {
        // Stays empty if decode() throws nothing; the comparison with the report then fails, so
        // such a case cannot pass unnoticed.
        std::string what;
        testing::internal::CaptureStderr();
        try {
            decode(id, body);
        } catch (const QXProtocolError& error) {
            what = error.what();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "std::" + kind +
                                                              "_error Error decoding message of type '" +
                                                              std::to_string(id) + "': " + what + "\n");
        EXPECT_THAT(what, HasSubstr(reason));
    }
}

TEST_F(MessageTest, ACopyOwnsAllItsStorage) {
    ShpMessage original = Message::CREATE_MESSAGE(StatCounterMessage);
    auto& counters = payloadOf<StatCounterMessage>(original);
    counters.threadname = "loop";
    counters.stats.resize(3);
    counters.stats[2].name = "fills";

    const ShpMessage copy = Message::COPY_MESSAGE(original);
    const auto& copied = payloadOf<StatCounterMessage>(copy);
    EXPECT_TRUE(copied == counters);
    // The range is the copy's own Message object, so a string or list that still pointed into the
    // original would be caught.
    copy->getControl()->getDescriptor()->checkbounds(copy->getPayload(), copy.get(), copy.get() + 1);

    // Changing the original and then releasing it must not reach the copy.
    counters.stats[2].name = "other";
    original.reset();
    EXPECT_STREQ(copied.stats[2].name.c_str(), "fills");
    // `original` is null after the reset, and a copy of null is null.
    EXPECT_EQ(Message::COPY_MESSAGE(original), nullptr);
}

TEST_F(MessageTest, CopiesScalarsAndItselfWithoutTakingStorage) {
    const ShpMessage timer = Message::CREATE_MESSAGE(TimerMessage);
    payloadOf<TimerMessage>(timer).tqid = 9;
    const ShpMessage copy = Message::COPY_MESSAGE(timer);
    EXPECT_EQ(payloadOf<TimerMessage>(copy).tqid, 9);
    // Nothing beyond the fixed 128 bytes and the payload itself is used up.
    EXPECT_EQ(copy->getControl()->getRemainingBytes(), MESSAGE_BUFFER_SIZE - 128 - sizeof(TimerMessage));

    const ShpMessage original = Message::CREATE_MESSAGE(StatCounterMessage);
    auto& counters = payloadOf<StatCounterMessage>(original);
    counters.threadname = "loop";
    counters.stats.resize(2);
    counters.stats[1].name = "fills";
    const ShpMessage before = Message::COPY_MESSAGE(original);
    const size_t remaining = original->getControl()->getRemainingBytes();

    // With the same object as source and target, the copy must neither allocate nor lose the
    // nested strings.
    original->getControl()->getDescriptor()->copy(&counters, &counters);
    EXPECT_EQ(original->getControl()->getRemainingBytes(), remaining);
    EXPECT_TRUE(counters == payloadOf<StatCounterMessage>(before));
}

TEST_F(MessageTest, CopiesFromALargerBlockOnlyWhatFitsItsOwn) {
    // The source lives in a region larger than a message block, so it can hold a text that no
    // message could.
    std::vector<char> region(100'000);
    Sorvik::BufferAllocator alloc(region.data(), static_cast<int>(region.size()), "", "");
    JsonFromClient json(alloc);
    // The final 1 is for the NUL that ends the text. With `room` characters the copy fills its
    // block to the last byte, and one more character makes it throw.
    const size_t room = 32768 - 128 - sizeof json - 1;

    json.contents = std::string(room, 'x');
    EXPECT_EQ(Message::copyMessage(CALLSITE, json.ID, &json, 0)->getControl()->getRemainingBytes(), 0u);
    json.contents += "x";
    EXPECT_THROW(Message::copyMessage(CALLSITE, json.ID, &json, 0), std::out_of_range);
}

TEST_F(MessageTest, DumpsFromTheColumnWhereTheStreamStands) {
    const ShpMessage message = decode(HeartbeatMessage::ID, HEARTBEAT);
    std::ostringstream plain;
    message->dump(plain, false);
    EXPECT_EQ(plain.str(), "<HeartbeatMessage (contents=(timeApiServer=7 activeFeeds=[1 2]) feedSeqID=-3)>");

    // Pretty output aligns nested fields with the first field of their group, counted from the
    // start of the line. Here "in: " takes 4 columns, "<HeartbeatMessage " 18 and "( " 2, so
    // feedSeqID stands at column 24.
    StaticOStream<512> pretty;
    pretty << "in: ";
    message->dump(pretty, true);
    EXPECT_STREQ(pretty.ends(),
                 "in: <HeartbeatMessage ( contents=( timeApiServer=7\n"
                 "                                   activeFeeds=[ 1\n"
                 "                                                 2 ] )\n"
                 "                        feedSeqID=-3 )>");
}

TEST_F(MessageTest, ThreadsShareMessagesAndAnyMayReleaseLast) {
    constexpr int MESSAGES = 500;
    // 500 messages are more than the 64 blocks the pool starts with, so it has to grow.
    std::vector<ShpMessage> messages;
    for (int i = 0; i < MESSAGES; ++i) {
        messages.push_back(Message::CREATE_MESSAGE(TimerMessage));
        payloadOf<TimerMessage>(messages.back()).tqid = i;
    }

    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // Each thread captures its own copy of the vector and with it one reference to every
        // message.
        threads.emplace_back([&go, held = messages]() mutable {
            while (!go) {
                std::this_thread::yield();
            }
            for (int k = 0; k < MESSAGES; ++k) {
                // The temporary pointer adds and drops one more reference while other threads do
                // the same to the same message.
                const ShpMessage copy = Message::COPY_MESSAGE(ShpMessage(held[k]));
                held[k].reset();
                // Reads the copy after this thread has let go of the original, which may be freed
                // by now.
                EXPECT_EQ(payloadOf<TimerMessage>(copy).tqid, k);
            }
        });
    }
    // Drops the main thread's references before the start signal, so the last release happens in
    // one of the four threads.
    messages.clear();
    go = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
}

TEST_F(MessageDeathTest, StopsAtMisuse) {
    char body[8];
    EXPECT_DEATH(Message::encodeMessage(nullptr, body, sizeof body), "px != 0");

    const ShpMessage message = Message::CREATE_MESSAGE(TimerMessage);
    // Together with `message` itself this would make 65536 holders, one more than 16 bits can
    // count; the program has to stop before that.
    EXPECT_DEATH(std::vector<ShpMessage>(UINT16_MAX, message), "holders < ");
}

// exit() flushes the C streams after every static destructor has run, so the stream's write function sees
// what a thread would that is still running then.
TEST_F(MessageDeathTest, MessagesOutliveTheStaticDestructors) {
    const auto exitWithoutFinalizing = [] {
        cookie_io_functions_t functions{};
        functions.write = [](void*, const char*, size_t size) {
            const ShpMessage message = decode(HeartbeatMessage::ID, HEARTBEAT);
            message->dump(std::cerr, false);
            std::cerr << " leaves " << freeBlocks();
            // Reports all bytes as written, so that the stream does not see an error.
            return static_cast<ssize_t>(size);
        };
        // The character stays in the stream's buffer until exit() flushes it, and that calls the
        // function above.
        std::fputc('x', ::fopencookie(nullptr, "w", functions));
        std::exit(0);
    };
    // The pattern is matched against stderr. 63 free blocks mean that the pool still exists and
    // that the decoded message holds one of its 64.
    EXPECT_EXIT(exitWithoutFinalizing(), testing::ExitedWithCode(0), "feedSeqID=-3.> leaves 63");
}

TEST(MessagingInit, CountsItsCallsAndIgnoresASpareFinalize) {
    const auto& pool = Message::getAtomicPool();
    for (int round = 0; round < 2; ++round) {
        // Nothing is initialized at this point. If this call were counted, the initialize() below
        // would be cancelled out and leave no protocol.
        MessagingInit::finalize();
        const size_t allocated = pool.totalloc();

        MessagingInit::initialize();
        const Sorvik::MsgProtocol* const protocol = __protocol;
        ASSERT_NE(protocol, nullptr);
        MessagingInit::initialize();
        // Undoes the second of two initialize() calls, so the protocol and the 64 blocks have to
        // stay.
        MessagingInit::finalize();
        EXPECT_EQ(__protocol, protocol);
        EXPECT_EQ(pool.size(), 64u);
        // The total runs on across the rounds, so it is compared with its value before this one:
        // 64 more, although initialize() was called twice.
        EXPECT_EQ(pool.totalloc(), allocated + 64);

        MessagingInit::finalize();
        EXPECT_EQ(__protocol, nullptr);
        EXPECT_EQ(pool.live(), 0u);
    }
}

}  // namespace
}  // namespace Quarrix
