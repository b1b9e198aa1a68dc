/*
 * Tests strings and vectors that draw their storage from a BufferAllocator over a fixed block.
 * Since the allocator reuses nothing, its size and unused size show exactly when a container
 * reallocates and how much it leaves behind. Most tests set up one Block per container, so that a
 * copy can be shown to live in its own block.
 */
#include <cstring>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>

#include "qxapi/Backend/Sorvik/bufstl/bufstring.h"
#include "qxapi/Backend/Sorvik/bufstl/bufvector.h"
#include "qxapi/Backend/Sorvik/bufstl/bufvectox.h"

namespace bufstl {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

/// Starts dirty, as a recycled block does.
struct Block {
    Block() { std::memset(region, 0xEE, sizeof region); }

    const char* begin() const { return region; }
    const char* end() const { return region + sizeof region; }

    alignas(8) char region[1024];
    Sorvik::BufferAllocator alloc{region, sizeof region, "site", "name"};
};

// Takes everything from begin() to end(), so the closing NUL is visible to the tests.
std::string stored(const bufstring& s) {
    return {s.begin(), s.end()};
}

void fill(bufvectox<bufstring>& list, std::initializer_list<const char*> texts) {
    list.resize(texts.size());
    // Assigns to elements that resize() has already made, so each text is stored through the
    // list's own allocator.
    std::copy(texts.begin(), texts.end(), list.begin());
}

TEST(Bufstring, StoresTheTextAndOneNul) {
    Block block;
    bufstring s(block.alloc);
    EXPECT_STREQ(s.c_str(), "");
    // A new string has no storage at all, not even a NUL, while assigning null below stores the
    // NUL alone.
    EXPECT_EQ(stored(s), "");
    EXPECT_TRUE(s.empty_());

    EXPECT_EQ(stored(s.assign(nullptr)), "\0"s);
    EXPECT_TRUE(s.empty_());
    EXPECT_EQ(stored(s = "abc"), "abc\0"s);
    // Without a length the text ends at its first NUL; with a length of 3 the NUL is kept as data.
    EXPECT_EQ(stored(s = "x\0y"s), "x\0"s);
    EXPECT_EQ(stored(s.assign("x\0y", 3)), "x\0y\0"s);
    EXPECT_EQ(s.size_(), 3u);
    EXPECT_TRUE(s == "x\0y"s);
    EXPECT_TRUE(s != "x"s);

    EXPECT_TRUE(s.check());
    // Removes the closing NUL, which is what check() looks for.
    s.pop_back();
    EXPECT_FALSE(s.check());
    s.clear();
    EXPECT_STREQ(s.c_str(), "");
}

TEST(Bufstring, TakesItsOwnTextAsASource) {
    Block block;
    bufstring s(block.alloc);
    s += "abc";
    // The source lies in the storage that is being outgrown, so it must be read before that
    // storage is given up. In the next line source and target overlap.
    EXPECT_EQ(stored(s.append(s.c_str())), "abcabc\0"s);
    EXPECT_EQ(stored(s.assign(s.data() + 2)), "cabc\0"s);
    const bufstring& same = s;
    EXPECT_EQ(stored(s = same), "cabc\0"s);
}

TEST(Bufstring, AssignmentReusesStorageThatIsLargeEnough) {
    Block from;
    Block to;
    bufstring source(from.alloc);
    bufstring copy(to.alloc);
    copy = "12345";

    copy = source;
    EXPECT_EQ(stored(copy), "");
    copy = source = "abc";
    EXPECT_EQ(stored(copy), "abc\0"s);
    // "12345" took 6 bytes with its NUL, and "abc" fits into them.
    EXPECT_EQ(to.alloc.size(), 6u);

    copy = source = "abcdef";
    EXPECT_EQ(stored(copy), "abcdef\0"s);
    // The longer text moves to 8 new bytes, and the old 6 count as unused.
    EXPECT_EQ(to.alloc.size(), 6u + 2 * 4);
    EXPECT_EQ(to.alloc.unused_size(), 6);
}

TEST(Bufstring, OrdersAsSignedBytesWithItsNul) {
    Block block;
    bufvectox<bufstring> ascending(block.alloc);
    fill(ascending, {"", "\x80", "", "a\xFF", "a", "ab", "b"});
    // Leaves this element without even a NUL, so it sorts before the "" at index 2. "\x80" is
    // negative as a signed byte and therefore also comes before that NUL, just as "a\xFF" comes
    // before "a".
    ascending[0].clear();

    for (size_t i = 0; i < ascending.size(); ++i) {
        for (size_t k = 0; k < ascending.size(); ++k) {
            EXPECT_EQ(ascending[i] < ascending[k], i < k) << i << ' ' << k;
            EXPECT_EQ(ascending[i] != ascending[k], i != k) << i << ' ' << k;
        }
    }
}

TEST(Bufvector, StartsExactThenDoublesUpToTheBlock) {
    Block block;
    bufvector<int> list(block.alloc);
    list.resize(3);
    EXPECT_EQ(list.capacity(), 3u);
    list[0] = 7;
    // The argument refers to the storage that this call replaces.
    list.push_back(list[0]);
    EXPECT_EQ(list.capacity(), 6u);
    list.resize(1);
    list.resize(4);
    EXPECT_THAT(list, ElementsAre(7, 0, 0, 0));
    // Twice the capacity would be 12, which is too few, so the list takes exactly 20. The earlier
    // 3 and 6 elements are left unused.
    list.resize(20);
    EXPECT_EQ(list.capacity(), 20u);
    EXPECT_EQ(block.alloc.unused_size(), (3 + 6) * 4);

    // A block of 1024 bytes holds at most 256 ints. A larger count is refused at once, while 256
    // itself fails below because part of the block is already used; the elements survive both.
    EXPECT_THAT([&] { list.resize(257); }, ThrowsMessage<std::length_error>(StrEq("vector::_M_fill_insert")));
    EXPECT_THROW(list.reserve(257), std::length_error);
    list.reserve(21);
    EXPECT_EQ(list.capacity(), 21u);
    EXPECT_THROW(list.resize(256), std::out_of_range);
    EXPECT_EQ(list.size(), 20u);
    EXPECT_EQ(list.front(), 7);
}

TEST(AllocProxy, AlignsElementsAndRefusesACountThatOverflows) {
    Block block;
    alloc_proxy<int64_t> proxy(block.alloc);
    block.alloc.allocate(3);
    EXPECT_EQ(static_cast<void*>(proxy.allocate(1)), block.region + 8);
    EXPECT_EQ(static_cast<void*>(proxy.allocate(1)), block.region + 16);
    // SIZE_MAX / 8 + 2 elements of 8 bytes would wrap around to 8 bytes.
    EXPECT_THROW(proxy.allocate(SIZE_MAX / 8 + 2), std::out_of_range);
}

TEST(Bufvectox, CopiesDeeplyIntoItsOwnBlock) {
    Block from;
    Block to;
    bufvectox<bufstring> source(from.alloc);
    bufvectox<bufstring> copy(to.alloc);

    fill(source, {"a", "bb", "ccc"});
    copy = source;
    EXPECT_TRUE(copy == source);
    EXPECT_EQ(to.alloc.size(), 3 * sizeof(bufstring) + 2 + 3 + 4);

    fill(source, {"d"});
    copy = source;
    EXPECT_TRUE(copy == source);
    // "d" reuses the storage of "a"; what "bb" and "ccc" held is given up.
    EXPECT_EQ(to.alloc.unused_size(), 3 + 4);

    fill(source, {"e", "f", "g"});
    copy = source;
    // The argument is an element of the list that has to grow.
    copy.push_back(copy[0]);
    copy.push_back(source[1]);
    copy.checkbounds(to.begin(), to.end());
    EXPECT_THAT(copy, ElementsAre("e"s, "f"s, "g"s, "e"s, "f"s));
    EXPECT_TRUE(source < copy);
}

TEST(Bufvectox, StaysUsableWhenTheBlockRunsOutDuringACopy) {
    Block from;
    Block to;
    bufvectox<bufstring> source(from.alloc);
    bufvectox<bufstring> copy(to.alloc);
    fill(source, {"a", std::string(600, 'b').c_str()});
    fill(copy, {"old"});
    // Leaves too little room for the text of 600 characters, so the copy fails partway, after "a".
    to.alloc.allocate(500);

    EXPECT_THROW(copy = source, std::out_of_range);
    EXPECT_THAT(copy, ElementsAre("old"s));
}

TEST(BufvectoxDeathTest, CheckboundsFindsStorageOutsideTheRange) {
    Block block;
    bufvectox<bufstring> list(block.alloc);
    // An empty list owns no storage, so even an empty range passes.
    list.checkbounds(block.end(), block.end());

    fill(list, {"abc"});
    const char* const end = list[0].end();
    list.checkbounds(block.begin(), end);
    EXPECT_DEATH(list.checkbounds(block.begin(), end - 1), "begin_ == 0");
    list[0] = "a";
    // The shorter text keeps the old storage, which still reaches `end`; the check covers the
    // capacity and not just the text.
    EXPECT_DEATH(list.checkbounds(block.begin(), end - 1), "end_ == 0");
}

}  // namespace
}  // namespace bufstl
