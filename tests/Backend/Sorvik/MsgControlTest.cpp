/*
 * Builds messages inside raw blocks of memory and checks the record that MsgControl keeps at the
 * front of such a block. The record takes the first 128 bytes, the message object follows, and the
 * message's strings take their bytes from what is left. initialize() sets this up, and finalize()
 * ends the use of the block and adds its byte counts to the statistics of the message type. The
 * remaining tests cover destruction, the reader and writer counts, and misuse that stops the
 * program.
 */
#include "qxapi/Backend/Sorvik/MsgControl.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "qxapi/generated/QXProtocol/QXProtocol.h"
#include "tests/support/Messaging.h"

namespace Sorvik {
namespace {

using Quarrix::JsonFromClient;
using Testing::payloadOf;
using testing::StrEq;
using testing::ThrowsMessage;

constexpr size_t EMPTY_SIZE = sizeof(JsonFromClient);

struct Block {
    // The pattern lets a test see whether a block was written to at all.
    Block() { std::memset(bytes, 0xEE, sizeof bytes); }

    MsgControl* build(size_t size = sizeof bytes, MsgType_t id = JsonFromClient::ID) {
        return MsgControl::initialize("here:1", bytes, size, &pool, Quarrix::__protocol, id);
    }

    MsgBlockPool pool;
    alignas(MSG_BLOCK_ALIGNMENT) char bytes[4096];
};

struct MsgControlTest : testing::Test {
    // Stays the first member, so that it is in place before the next one looks up its descriptor
    // through __protocol.
    Testing::MessagingScope messaging;
    MsgDescriptor& descriptor = *Quarrix::__protocol->getDescriptor(JsonFromClient::ID);
    Block block;
};
using MsgControlDeathTest = MsgControlTest;

TEST_F(MsgControlTest, BuildsAnEmptyMessageBehindTheControlRecord) {
    const MsgControl* const control = block.build();
    EXPECT_EQ(control, MsgControl::get(block.bytes));
    EXPECT_EQ(control->getMessage(), block.bytes + 128);
    EXPECT_EQ(control->getId(), 0xF216);
    EXPECT_EQ(control->getIndex(), 70);
    EXPECT_EQ(control->getDescriptor(), &descriptor);
    EXPECT_EQ(control->getProtocol(), Quarrix::__protocol);
    EXPECT_EQ(control->getPool(), &block.pool);

    bufstl::bufstring& contents = payloadOf<JsonFromClient>(control).contents;
    EXPECT_TRUE(contents.empty());
    // Takes three bytes, two letters and the NUL, directly behind the message object.
    contents = "ab";
    EXPECT_EQ(contents.data(), block.bytes + 128 + EMPTY_SIZE);
    EXPECT_EQ(control->getRemainingBytes(), 4096 - 128 - EMPTY_SIZE - 3);
}

TEST_F(MsgControlTest, NeedsRoomForTheMessageObject) {
    MsgControl* const control = block.build(128 + EMPTY_SIZE);
    EXPECT_EQ(control->getRemainingBytes(), 0u);
    // Even an empty text needs a byte for its NUL, and none is left. The failed attempt must leave
    // the remaining count at 0.
    EXPECT_THROW(payloadOf<JsonFromClient>(control).contents = "", std::out_of_range);
    EXPECT_EQ(control->getRemainingBytes(), 0u);

    EXPECT_THAT([&] { block.build(128 + EMPTY_SIZE - 1); },
                ThrowsMessage<std::out_of_range>(
                    StrEq("BufferAllocator: exhausted memory block. (MsgName=JsonFromClient, Site=here:1)")));
}

TEST_F(MsgControlTest, LeavesTheBlockAloneForAnUnknownType) {
    EXPECT_THAT([&] { block.build(4096, 0x1234); },
                ThrowsMessage<std::runtime_error>(StrEq("Invalid id '4660' for protocol 'Quarrix'")));
    // The id has to be looked up before anything is written into the block.
    EXPECT_THAT(block.bytes, testing::Each('\xEE'));
}

TEST_F(MsgControlTest, FinishedBlocksAddUpInTheStatisticsOfTheirType) {
    const MsgStats& stats = descriptor.getStats();
    MsgControl* control = block.build();
    payloadOf<JsonFromClient>(control).contents = std::string(19, 'x');
    // The longer text does not fit in the 20 bytes of the first, so it takes 100 new ones and
    // gives the 20 back. They still count as allocated, which makes 120 in all, and as 20
    // deallocated.
    payloadOf<JsonFromClient>(control).contents = std::string(99, 'x');
    EXPECT_EQ(stats.nalloc, 0u);
    control->finalize(false);
    EXPECT_EQ(control->getDescriptor(), nullptr);

    // The same block can be built again once it is finalized. This message has no text and adds
    // just EMPTY_SIZE.
    block.build()->finalize(false);
    EXPECT_EQ(stats.nalloc, 2 * EMPTY_SIZE + 120);
    EXPECT_EQ(stats.ndealloc, 20u);
    EXPECT_EQ(stats.max_size, EMPTY_SIZE + 120);
}

TEST_F(MsgControlTest, StatisticsLoseNothingBetweenThreads) {
    constexpr size_t THREADS = 4;
    constexpr size_t BLOCKS = 3000;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < THREADS; ++i) {
        threads.emplace_back([] {
            Block own;
            for (size_t size = 1; size <= BLOCKS; ++size) {
                MsgControl* const control = own.build();
                // Reserves exactly size bytes, so one thread adds 1 + 2 + ... + 3000 = 4,501,500
                // bytes besides its message objects. The largest block holds 3000 bytes behind the
                // object.
                payloadOf<JsonFromClient>(control).contents.reserve(size);
                control->finalize(false);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(descriptor.getStats().nalloc, THREADS * (BLOCKS * EMPTY_SIZE + BLOCKS * (BLOCKS + 1) / 2));
    EXPECT_EQ(descriptor.getStats().max_size, EMPTY_SIZE + BLOCKS);
}

TEST_F(MsgControlTest, OnlyDestroyRunsTheDestructor) {
    MsgControl* const control = block.build();
    payloadOf<JsonFromClient>(control).contents = "abc";
    // Fetched while the string still exists, because the count is read again after the destructor
    // has run.
    BufferAllocator& alloc = payloadOf<JsonFromClient>(control).contents.get_allocator().get_init();

    // Neither constructing at a null place nor nodestroy() gives memory back. destroy() then
    // releases the four bytes of "abc" and its NUL.
    descriptor.construct(nullptr, alloc);
    descriptor.nodestroy();
    EXPECT_EQ(alloc.unused_size(), 0);
    descriptor.destroy(control->getMessage());
    EXPECT_EQ(alloc.unused_size(), 4);
}

TEST_F(MsgControlTest, ReportsOverlappingAccess) {
    MsgControl* const control = block.build();
    testing::internal::CaptureStderr();
    EXPECT_EQ(control->acquireReader(), 0);
    EXPECT_EQ(control->acquireReader(), 0);
    control->releaseReader();
    // A refused acquire still counts and needs its release. The writer count is 1 here and 2 after
    // the next attempt, so two releases are needed before the last acquire can succeed.
    EXPECT_EQ(control->acquireWriter(), -1);
    control->releaseReader();
    EXPECT_EQ(control->acquireWriter(), -1);
    control->releaseWriter();
    EXPECT_EQ(control->acquireReader(), -1);
    control->releaseReader();
    control->releaseWriter();
    EXPECT_EQ(control->acquireWriter(), 0);

    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "R/W conflict on acquiring writer (readers = 1, writers = 1) detected for 'JsonFromClient'.\n"
              "R/W conflict on acquiring writer (readers = 0, writers = 2) detected for 'JsonFromClient'.\n"
              "R/W conflict on acquiring reader (readers = 1, writers = 1) detected for 'JsonFromClient'.\n");
}

// A size below the 128 bytes of the control record ends the program, while a block too small for
// the message object throws. EXPECT_DEATH runs its statement in a child process, so the block here
// stays as it was.
TEST_F(MsgControlDeathTest, StopsAtMisuse) {
    EXPECT_DEATH(block.build(127), "bufsize >= OFFSET");
    EXPECT_DEATH(MsgControl::initialize("", block.bytes + 1, 1000, nullptr, Quarrix::__protocol, 0),
                 "MSG_BLOCK_ALIGNMENT");

    MsgControl* const control = block.build();
    control->finalize(false);
    EXPECT_DEATH(control->finalize(false), "_buffer != 0 && _descriptor != 0");
}

}  // namespace
}  // namespace Sorvik
