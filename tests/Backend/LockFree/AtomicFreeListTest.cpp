/*
 * Checks a lock-free list of free memory blocks, the tagged pointer that serves for its kind of
 * swaps, and a base class that sends new and delete through such a list. Blocks come from the list
 * while it has some and from the heap otherwise; the counters for pooled, live, allocated and
 * released blocks show which of the two happened. One test lets six threads fight over a pool, and
 * another uses a pool before and after the ordinary static objects live.
 */
#include "qxapi/Backend/LockFree/AtomicFreeList.h"

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "qxapi/Backend/LockFree/AtomicallyPooled.h"

namespace Quarrix {
namespace {

using testing::ElementsAre;
using testing::EndsWith;

struct Item {
    size_t owner;
    size_t round;
};
using Pool = AtomicFreeList<Item>;

// The caller holds the blocks and has to return them to the same pool, usually through giveBack().
std::vector<Item*> take(Pool& pool, size_t count) {
    std::vector<Item*> items(count);
    for (Item*& item : items) {
        item = pool.allocate();
    }
    return items;
}

void giveBack(Pool& pool, const std::vector<Item*>& items) {
    for (Item* item : items) {
        pool.deallocate(item);
    }
}

TEST(TagPtr, RefusesASwapAfterThePointerWentAndCameBack) {
    int a = 0;
    int b = 0;
    TagPtr<int> head(&a);
    const TagPtr<int> stale = head.load();
    ASSERT_TRUE(head.cas(head.load(), &b));
    ASSERT_TRUE(head.cas(head.load(), &a));

    // The pointer is the same as in the stale copy, but two successful swaps have raised the tag
    // from 0 to 2, so the comparison fails.
    EXPECT_FALSE(head.cas(stale, &b));
    EXPECT_TRUE(head == TagPtr<int>(&a, 2));
    // atomic_set() stores the tag as given instead of raising it, which makes the stale copy valid
    // again.
    head.atomic_set(stale);
    EXPECT_TRUE(head.cas(stale, &b));
}

TEST(AtomicFreeList, ReusesBlocksBeforeGoingToTheHeap) {
    // Three blocks are made in advance, and a cap of 0 means no limit. The fourth request must
    // therefore go to the heap, and all four blocks are kept afterwards.
    Pool pool(3, 0);
    EXPECT_EQ(pool.size(), 3u);
    const std::vector<Item*> items = take(pool, 4);
    EXPECT_EQ(pool.size(), 0u);
    giveBack(pool, items);

    // The last block returned is the first handed out, hence the reversed order. The total of 4
    // shows that the second round did not use the heap.
    EXPECT_THAT(take(pool, 4), testing::ElementsAreArray(items.rbegin(), items.rend()));
    EXPECT_EQ(pool.totalloc(), 4u);
    giveBack(pool, items);
}

TEST(AtomicFreeList, ReturnsBlocksToTheHeapAtTheCapAndOnClear) {
    Pool pool(0, 2);
    Item* inUse = pool.allocate();
    // Three blocks come back to a pool capped at two, so one is released to the heap.
    giveBack(pool, take(pool, 3));
    EXPECT_EQ(pool.size(), 2u);
    EXPECT_EQ(pool.totdealloc(), 1u);

    // Only pooled blocks are released. The block in use stays live and can still be written and
    // returned below.
    pool.clear();
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_EQ(pool.live(), 1u);

    *inUse = {1, 2};
    pool.deallocate(inUse);
    giveBack(pool, take(pool, 2));
    // Four blocks were allocated before the clear. Of the two just taken, one was the returned
    // block and one is new, which makes five.
    EXPECT_EQ(pool.totalloc(), 5u);
}

std::vector<std::string> reportsWhileGrowing(size_t threshold, size_t blocks) {
    // The callback captures nothing, so the texts have to go to a static list, which is cleared
    // for each run.
    static std::vector<std::string> reports;
    reports.clear();
    Pool pool(0, 0);
    pool.setErrorThreshold(threshold, [](const char* text) { reports.emplace_back(text); });
    pool.preAllocate(blocks);
    return reports;
}

TEST(AtomicFreeList, ReportsAtEveryTenthBeyondTheThreshold) {
    // A tenth of 1000 is 100, so reports come at 1100 and 1200, and 1299 just misses the next. For
    // a threshold of 5 the tenth would be less than one block, and each further block is reported.
    EXPECT_THAT(reportsWhileGrowing(1000, 1299),
                ElementsAre(EndsWith("(1100 > 1000)"), EndsWith("(1200 > 1000)")));
    EXPECT_THAT(reportsWhileGrowing(5, 7),
                ElementsAre(EndsWith("(6 > 5)"),
                            testing::MatchesRegex(
                                "Error in free-list .*AtomicFreeList.*: nb. of live objects exceeds "
                                "thresdhold \\(7 > 5\\)")));
}

TEST(AtomicFreeListDeathTest, StopsAtAThresholdWithoutACallback) {
    Pool pool(0, 0);
    pool.setErrorThreshold(1, nullptr);
    // The second block exceeds the threshold of 1, and with no callback to tell, the assertion
    // ends the process.
    EXPECT_DEATH(pool.preAllocate(2), "_errorCallback != nullptr");
}

/// The marks are plain memory: ThreadSanitizer objects if the pool does not order one owner after the other.
void churn(Pool& pool, size_t owner, bool clearing) {
    for (size_t round = 0; round < 20'000; ++round) {
        const std::vector<Item*> items = take(pool, 1 + round % 3);
        for (Item* item : items) {
            *item = {owner, round};
        }
        // Six threads hold at most three blocks each, so the pool never needs more than 18. A size
        // near 1000 can only come from an unsigned count that fell below zero.
        ASSERT_LT(pool.size(), 1000u) << "the count has wrapped";
        if (clearing && round % 8 == 0) {
            pool.clear();
        }
        // Another thread that was given the same block would have overwritten the marks by now.
        for (const Item* item : items) {
            ASSERT_TRUE(item->owner == owner && item->round == round) << "a block has two owners";
        }
        giveBack(pool, items);
    }
}

// With a small cap, and with clear(), blocks go back to the heap while other threads are in the middle of a
// pop.
TEST(AtomicFreeList, GivesEachBlockToOneThreadAtATime) {
    for (const size_t cap : {0, 2}) {
        Pool pool(0, cap);
        std::vector<std::thread> threads;
        for (size_t owner = 0; owner < 6; ++owner) {
            // One thread alone clears, and only in the round with a cap. Without a cap no block
            // may go back to the heap, which the count of released blocks confirms below.
            threads.emplace_back(churn, std::ref(pool), owner, cap != 0 && owner == 0);
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        // Holds only after the threads have been joined, when no block is in use any more.
        EXPECT_EQ(pool.size(), pool.live());
        EXPECT_EQ(pool.totdealloc() > 0, cap != 0);
        pool.clear();
        EXPECT_EQ(pool.size(), 0u);
        EXPECT_EQ(pool.live(), 0u);
    }
}

// An alignment of 128 is more than ordinary new promises, so the pool has to provide it itself.
struct alignas(128) Pooled : AtomicallyPooled<Pooled> {
    explicit Pooled(bool fail = false) {
        if (fail) {
            throw std::runtime_error("refused");
        }
    }
};

TEST(AtomicallyPooled, SendsNewAndDeleteThroughThePool) {
    const auto& pool = Pooled::getAtomicPool();
    EXPECT_EQ(pool.maxsize(), 4294967295u);
    Pooled::initialize(2);
    // The limit is now two, so the third block does not stay in the pool.
    Pooled::preAllocate(3);
    EXPECT_EQ(pool.size(), 2u);

    // When a constructor throws, the language calls the matching operator delete, and that has to
    // put the block back.
    EXPECT_THROW(new Pooled(true), std::runtime_error);
    EXPECT_EQ(pool.size(), 2u);

    auto object = std::make_unique<Pooled>();
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object.get()) % 128, 0u);

    Pooled::finalize();
    // finalize() releases pooled blocks but not the living object, whose block the pool still
    // accepts afterwards.
    EXPECT_EQ(pool.live(), 1u);
    object.reset();
    EXPECT_EQ(pool.size(), 1u);
}

struct Early : AtomicallyPooled<Early> {};

/// Constructed before the ordinary static objects, and destroyed after them.
[[gnu::init_priority(101)]] const struct FirstAndLastUser {
    FirstAndLastUser() { Early::preAllocate(5); }
    // The test results have been reported by the time this runs, so a plain assertion takes the
    // place of an expectation.
    ~FirstAndLastUser() { QX_ASSERT(Early::getAtomicPool().size() == 5); }
} firstAndLastUser;

TEST(AtomicallyPooled, ServesStaticInitialisersAndDestructors) {
    EXPECT_EQ(Early::getAtomicPool().size(), 5u);
}

}  // namespace
}  // namespace Quarrix
