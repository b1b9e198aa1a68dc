/*
 * Checks how a log queue gathers the entries of one thread into a batch and hands them over by
 * count, severity, age or an explicit flush. Entries are pushed as pointers into a vector that the
 * fixture owns, so popped pointers can be compared by identity and order. Each test starts with a
 * batch size of 128 and an age limit of one millisecond.
 */
#include "qxapi/Backend/Logging/LogBufferedQueue.h"

#include <atomic>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/Backend/Logging/Interposed.h"

namespace Quarrix {
namespace {

class LogBufferedQueueTest : public testing::Test {
protected:
    std::vector<LogEntry*> popAll() {
        std::vector<LogEntry*> popped;
        for (LogEntry* entry = nullptr; _queue.tryPop(entry);) {
            popped.push_back(entry);
        }
        return popped;
    }

    LogBufferedQueue _queue{128, TimeUtil::ONE_MSEC};
    std::vector<LogEntry> _entries{128};
};

TEST_F(LogBufferedQueueTest, HandsTheBatchOverInOrderWhenItIsFull) {
    std::vector<LogEntry*> pushed;
    for (LogEntry& entry : _entries) {
        // Checked before each push, the 128th included, so nothing may leave the batch until that
        // last push fills it.
        ASSERT_TRUE(_queue.empty());
        _queue.push(pushed.emplace_back(&entry));
    }
    EXPECT_EQ(popAll(), pushed);

    // With size 0 a single push goes straight to the queue.
    _queue.configure(0, TimeUtil::ONE_MSEC);
    _queue.push(&_entries[0]);
    EXPECT_EQ(_queue.size(), 1);
    EXPECT_THROW(_queue.configure(-1, 0), std::length_error);
}

TEST_F(LogBufferedQueueTest, TroubleOrAgeSetsTheBatchOff) {
    const struct {
        LogLevel::Type level;
        Timestamp_t age;
        int handedOver;
    } cases[] = {{LogLevel::LOGMESSAGE, 0, 0},
                 {LogLevel::LOGCRITICAL, 0, 3},
                 {LogLevel::LOGWARN, 0, 3},
                 {LogLevel::LOGINFO, 1'000'000, 0},
                 {LogLevel::LOGINFO, 1'000'001, 3}};
    // Age counts from this first entry, not from the second one at 900: measured from there,
    // 1'000'001 would shrink to 999'601 and stay below the limit.
    _entries[0].timestamp = 500;
    _entries[1].timestamp = 900;
    for (const auto& c : cases) {
        _entries[2].level = c.level;
        _entries[2].timestamp = 500 + c.age;
        for (size_t i = 0; i < 3; ++i) {
            _queue.push(&_entries[i]);
        }
        EXPECT_EQ(_queue.size(), c.handedOver) << c.level << " after " << c.age;
        _queue.flush();
        EXPECT_EQ(popAll().size(), 3u);
    }
}

TEST_F(LogBufferedQueueTest, OtherThreadsBypassTheBatchAndCannotFlushIt) {
    _queue.push(&_entries[0]);
    std::thread([this] {
        // This goes past the entry that waits in the other thread's batch, and the flush below
        // does not release that one.
        _queue.push(&ENTRY_FLUSH);
        _queue.flush();
    }).join();
    EXPECT_EQ(popAll(), std::vector{&ENTRY_FLUSH});

    LogEntry* entry = nullptr;
    EXPECT_FALSE(_queue.waitPop(entry, 0));
    EXPECT_FALSE(_queue.waitPop(entry, TimeUtil::ONE_MSEC));
}

TEST_F(LogBufferedQueueTest, CollectingAndResizingTheBatchWhileItFillsLosesAndRepeatsNothing) {
    constexpr size_t COUNT = 100'000;
    std::atomic<bool> done{false};
    std::thread collector([&] {
        for (int i = 0; !done; ++i) {
            _queue.collectBatch();
            _queue.configure(i % 200, TimeUtil::ONE_MSEC);
        }
        // Pushing has ended once done is set, so this last round picks up whatever the batch still
        // holds.
        _queue.collectBatch();
    });
    size_t inOrder = 0;
    std::thread consumer([&] {
        LogEntry* entry = nullptr;
        // A lost or repeated entry breaks the cycle of 127 pointers or lets the wait run out,
        // which leaves inOrder short.
        while (inOrder < COUNT && _queue.waitPop(entry, 10 * TimeUtil::ONE_SEC) &&
               entry == &_entries[inOrder % 127]) {
            ++inOrder;
        }
    });
    for (size_t i = 0; i < COUNT; ++i) {
        _queue.push(&_entries[i % 127]);
    }
    done = true;
    collector.join();
    consumer.join();
    EXPECT_EQ(inOrder, COUNT);
    EXPECT_TRUE(_queue.empty());
}

TEST_F(LogBufferedQueueTest, AnEntryThatFindsNoMemoryIsRefusedAndTheOthersStay) {
    size_t accepted = 0;
    try {
        // Unwinding ends the shortage before the catch, so the later pops can allocate.
        const Testing::NoMemory noMemory;
        for (; accepted < 1'000'000; ++accepted) {
            _queue.push(&_entries[0]);
        }
    } catch (const std::bad_alloc&) {
    }
    EXPECT_LT(accepted, 1'000'000u);
    _queue.flush();
    EXPECT_EQ(popAll().size(), accepted);
}

}  // namespace
}  // namespace Quarrix
