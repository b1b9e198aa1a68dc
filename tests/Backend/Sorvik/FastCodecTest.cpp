/*
 * Compares the bytes that FastCodec writes with hex literals and reads the same bytes back. Table
 * rows go through expectForms to expectForm, which runs the codec over a Range of the exact
 * length, over longer ones and over one that is a byte short. Reading and writing move one shared
 * position, which size() reports and reset() takes back to the start. The InBlockString fixture
 * repeats the string checks for strings that live in a BufferAllocator's region. The last tests
 * cover lengths too large to state, a full range and an empty one.
 */
#include "qxapi/Backend/Sorvik/FastCodec.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <numeric>
#include <vector>

#include <gmock/gmock.h>

#include "qxapi/Backend/Sorvik/BufferAllocator.h"
#include "qxapi/Backend/Sorvik/bufstl/bufstring.h"
#include "tests/support/Hex.h"

namespace Sorvik {
namespace {

using Testing::fromHex;
using Testing::toHex;

/// A codec over a heap block of exactly these bytes, so that AddressSanitizer sees any step outside.
struct Range {
    explicit Range(const std::string& contents) : bytes(contents.begin(), contents.end()) {}
    explicit Range(size_t size) : bytes(size, '\xFF') {}

    std::string written() const { return toHex({bytes.data(), codec.size()}); }

    // Must stay declared before codec, whose initialiser takes pointers into this block.
    std::vector<char> bytes;
    FastCodec codec{bytes.data(), bytes.data() + bytes.size()};
};

/// Checks both directions in a range that just fits and in one with room to spare, which take different
/// paths, and that one byte less makes them fail.
template <class Write, class Read, class Value>
void expectForm(Write write, Read read, const Value& value, const std::string& hex) {
    // Cut to 40 characters because the hex of the longest strings runs to well over 100,000.
    SCOPED_TRACE(hex.substr(0, 40));
    const std::string bytes = fromHex(hex);
    for (size_t spare = 0; spare <= 11; ++spare) {
        Range out(bytes.size() + spare);
        std::invoke(write, out.codec, value);
        EXPECT_EQ(out.written(), hex);

        // The 0xFF bytes behind the form have a varint's continuation bit set, so a read that runs
        // on into them gives a wrong value or size.
        Range in(bytes + std::string(spare, '\xFF'));
        EXPECT_EQ(std::invoke(read, in.codec), value);
        EXPECT_EQ(in.codec.size(), bytes.size());
    }
    // For a one-byte form the shorter range would be empty, and the constructor refuses that with
    // std::invalid_argument instead of CodecError.
    if (bytes.size() > 1) {
        EXPECT_THROW(std::invoke(write, Range(bytes.size() - 1).codec, value), CodecError);
        EXPECT_THROW(std::invoke(read, Range(bytes.substr(0, bytes.size() - 1)).codec), CodecError);
    }
}

template <class Value>
using Forms = std::vector<std::pair<Value, std::string>>;

// Value comes first so that callers can name it: a braced table gives the compiler nothing to
// deduce it from.
template <class Value, class Write, class Read>
void expectForms(Write write, Read read, const Forms<Value>& forms) {
    for (const auto& [value, hex] : forms) {
        expectForm(write, read, value, hex);
    }
}

int64_t readDecimal(FastCodec codec) {
    uint64_t raw = 0;
    codec.read_varint_special(raw);
    return static_cast<int64_t>(raw);
}

// Zigzag maps n to 2n and a negative n to -2n - 1, which keeps small negative numbers short. So
// 300 becomes 600, written as D8 04, and -300 becomes 599, written as D7 04.
TEST(FastCodec, SignedIntegersAreZigzagVarints) {
    expectForms<short>(&FastCodec::write_int16, &FastCodec::read_int16,
                       {{-1, "01"}, {1000, "D0 0F"}, {32767, "FE FF 03"}, {-32768, "FF FF 03"}});
    expectForms<int>(&FastCodec::write_int32, &FastCodec::read_int32,
                     {{0, "00"},
                      {1, "02"},
                      {63, "7E"},
                      {-64, "7F"},
                      {64, "80 01"},
                      {300, "D8 04"},
                      {-300, "D7 04"},
                      {INT32_MAX, "FE FF FF FF 0F"},
                      {INT32_MIN, "FF FF FF FF 0F"}});
    expectForms<long long>(&FastCodec::write_int64, &FastCodec::read_int64,
                           {{-1, "01"},
                            {1'700'000'000'123'456'789, "AA B4 AE D8 C7 BF CE 97 2F"},
                            {INT64_MAX, "FE FF FF FF FF FF FF FF FF 01"},
                            {INT64_MIN, "FF FF FF FF FF FF FF FF FF 01"}});
}

TEST(FastCodec, WordAtATimeVarintsAgreeWithThePlainLoopAtEveryWidth) {
    for (int bit = 0; bit < 64; ++bit) {
        const unsigned long long power = 1ULL << bit;
        // The width changes at each multiple of seven bits: with bit = 7, power - 1 is 127 and
        // takes one byte, while power is 128 and takes two. The third value fills the lower bits
        // with a mixed pattern, so that swapped groups show up.
        for (const auto value : {power - 1, power, power | (0xA5C3'96E1'7B2D'48F0 & (power - 1))}) {
            std::string bytes;
            auto rest = value;
            // Lowest seven bits first, with the top bit set on all bytes but the last: 300 gives
            // AC 02.
            for (; rest > 127; rest >>= 7) {
                bytes += static_cast<char>(rest | 0x80);
            }
            bytes += static_cast<char>(rest);
            expectForm(&FastCodec::write_uint64, &FastCodec::read_uint64, value, toHex(bytes));
        }
    }
}

// The long forms are varints of the 64-bit pattern shifted left by two: 100 becomes 400, or 90 03,
// and a negative number needs 66 bits and so ten bytes. The three values just above INT64_MIN have
// one-byte codes with the lowest bit set, and INT64_MIN + 4 is back to the long form.
TEST(FastCodec, DecimalsHaveACompactFormOfTheirOwn) {
    const auto read = [](auto&& codec) {
        uint64_t raw = 0;
        codec.read_varint_special(raw);
        return static_cast<long long>(raw);
    };
    expectForms<long long>(&FastCodec::write_varint_special<long long>, read,
                           {{0, "00"},
                            {31, "7C"},
                            {32, "80 01"},
                            {100, "90 03"},
                            {1'250'000'000, "80 E4 97 D0 12"},
                            {-1, "FC FF FF FF FF FF FF FF FF 07"},
                            {-1'500'000'000, "80 88 FD D2 E9 FF FF FF FF 07"},
                            {INT64_MIN, "80 80 80 80 80 80 80 80 80 04"},
                            {INT64_MIN + 1, "03"},
                            {INT64_MIN + 2, "05"},
                            {INT64_MIN + 3, "07"},
                            {INT64_MIN + 4, "90 80 80 80 80 80 80 80 80 04"}});
}

TEST(FastCodec, ReadsFormsThatItNeverWrites) {
    // With bit 1 set, the value is the complement of what remains after dropping the two low bits:
    // 82 01 is 130, which leaves 32 and reads as -33. The writer spends ten bytes on such numbers,
    // but the reader has to accept both forms.
    for (const auto& [raw, hex] : Forms<int64_t>{{-1, "02"}, {-32, "7E"}, {-33, "82 01"}, {0, "01"}}) {
        EXPECT_EQ(readDecimal(Range(fromHex(hex)).codec), raw) << hex;
    }
    EXPECT_EQ(Range(fromHex("80 00")).codec.read_int32(), 0);
    // The three bytes hold 0x1FFFFE. Its low sixteen bits, 0xFFFE, are the zigzag form of 32767,
    // and the higher bits are dropped.
    EXPECT_EQ(Range(fromHex("FE FF 7F")).codec.read_int16(), 32767);
    EXPECT_TRUE(Range(fromHex("02")).codec.read_bool());
    // Ten continuation bytes are already as many as a 64-bit varint can take, so this must fail
    // although the range goes on and a zero byte follows.
    EXPECT_THROW(Range(std::string(10, '\x80') + std::string(10, '\0')).codec.read_int64(), CodecError);
}

TEST(FastCodec, FixedWidthFormsAreLittleEndian) {
    expectForms<unsigned short>(&FastCodec::write_uint16_fixed, &FastCodec::read_uint16_fixed,
                                {{0x1234, "34 12"}});
    expectForms<long long>(&FastCodec::write_int64_fixed, &FastCodec::read_int64_fixed,
                           {{-2, "FE FF FF FF FF FF FF FF"}});
    expectForms<float>(&FastCodec::write_float4, &FastCodec::read_float4, {{1.0F, "00 00 80 3F"}});
}

// Up to 127 a count is one byte. Above that the top bit of the first byte marks the long form,
// which leaves fifteen bits: 300 is 0x012C and becomes 81 2C.
TEST(FastCodec, CountsTakeOneOrTwoBytesHighFirst) {
    expectForms<size_t>(&FastCodec::write_length, &FastCodec::read_length,
                        {{0, "00"}, {127, "7F"}, {128, "80 80"}, {300, "81 2C"}, {32767, "FF FF"}});
}

TEST(FastCodec, StringsCarryTheirLengthAndEveryByte) {
    const auto write = [](auto&& codec, const std::string& text) { codec.write_string(text); };
    const auto read = [](auto&& codec) { return codec.read_string(); };
    expectForms<std::string>(write, read, {{"", "00"}, {"ab", "02 61 62"}, {{"a\0b", 3}, "03 61 00 62"}});
    // The length is a plain varint, not a zigzag one: 128 is written as 80 01.
    for (const auto& [size, hex] :
         Forms<size_t>{{127, "7F "}, {128, "80 01 "}, {16384, "80 80 01 "}, {65535, "FF FF 03 "}}) {
        const std::string text(size, 'x');
        expectForm(write, read, text, hex + toHex(text));
    }
    // Short texts are copied in pieces whose number follows the length: every byte must land in its place.
    for (size_t size = 1; size < 128; size += size < 20 ? 1 : 9) {
        std::string text(size, '\0');
        // No two bytes of a text are equal, so a piece copied to the wrong place changes the hex.
        std::iota(text.begin(), text.end(), '\x20');
        expectForm(write, read, text, toHex(std::string(1, static_cast<char>(size))) + " " + toHex(text));
    }
}

/// In-block strings, over a block that starts dirty, as a recycled one does.
class InBlockString : public testing::Test {
protected:
    // The body runs after alloc and text are constructed, so the fill would wipe anything they had
    // put into the region by then.
    InBlockString() { std::fill(std::begin(region), std::end(region), '\xEE'); }

    using Write = void (FastCodec::*)(const bufstl::bufstring&);
    // The type selects the form of write_string that takes an in-block string; tests above pass a
    // std::string to the same name.
    static constexpr Write WRITE_STRING = &FastCodec::write_string;

    // Goes from begin() to end(), which for an in-block string includes the closing NUL.
    static std::string stored(const bufstl::bufstring& s) { return {s.begin(), s.end()}; }

    static std::string written(Write write, const bufstl::bufstring& s) {
        Range out(16);
        std::invoke(write, out.codec, s);
        return out.written();
    }

    alignas(8) char region[256];
    BufferAllocator alloc{region, sizeof region, "site", "name"};
    bufstl::bufstring text{alloc};
};

TEST_F(InBlockString, WritesItsTextWithoutTheNul) {
    EXPECT_EQ(written(WRITE_STRING, text), "00");
    EXPECT_EQ(written(&FastCodec::write_string_fixed, text), "00 00");

    text.assign("a\0b", 3);
    EXPECT_EQ(written(WRITE_STRING, text), "03 61 00 62");
    // The fixed form states the length in two bytes, low byte first, where write_string uses a
    // varint.
    EXPECT_EQ(written(&FastCodec::write_string_fixed, text), "03 00 61 00 62");
    // The scrambled bytes are part of the log files' format.
    text.assign("ab\0c", 4);
    EXPECT_EQ(written(&FastCodec::write_cryptstring, text), "04 9D 28 2B AF");
}

TEST_F(InBlockString, ReadsItsTextAndAddsTheNul) {
    // Even an empty text is stored as one byte, the NUL.
    Range(fromHex("00")).codec.read_string(text);
    EXPECT_EQ(stored(text), std::string(1, '\0'));

    Range(fromHex("03 61 00 62")).codec.read_string(text);
    EXPECT_EQ(stored(text), std::string("a\0b\0", 4));

    Range(fromHex("04 9D 28 2B AF")).codec.read_cryptstring(text);
    EXPECT_EQ(stored(text), std::string("ab\0c\0", 5));

    Range(fromHex("03 00 61 62 63")).codec.read_string_fixed(text);
    EXPECT_EQ(stored(text), "abc" + std::string(1, '\0'));

    // The length claims four bytes and three are there. The failed read must neither take memory
    // from the allocator nor disturb the text from the read before.
    const size_t used = alloc.size();
    EXPECT_THROW(Range(fromHex("04 61 62 63")).codec.read_string(text), CodecError);
    EXPECT_EQ(alloc.size(), used);
    EXPECT_EQ(stored(text), "abc" + std::string(1, '\0'));
}

TEST(FastCodec, RefusesWhatALengthCannotStateAndWritesNothingOfIt) {
    // Ample room, so that the exceptions below come from the lengths and not from the end of the
    // range. A string may have up to 65535 bytes and a count may go up to 32767.
    Range out(100'000);
    EXPECT_THROW(out.codec.write_string(std::string(65536, 'x')), CodecError);
    EXPECT_THROW(out.codec.write_length(32768), CodecError);
    EXPECT_THROW(out.codec.write_length(65536), CodecError);
    EXPECT_EQ(out.codec.size(), 0u);
}

TEST(FastCodec, FailsAtTheEndOfItsRange) {
    Range range(1);
    range.codec.write_bool(true);
    EXPECT_THROW(range.codec.write_int32(0), CodecError);
    EXPECT_THROW(range.codec.write_string("a"), CodecError);
    // The reads fail as well, because the write of the bool has moved the shared position to the
    // end. After reset() the same byte can be read.
    EXPECT_THROW(range.codec.read_int32(), CodecError);
    EXPECT_THROW(range.codec.read_uint8(), CodecError);

    range.codec.reset();
    EXPECT_TRUE(range.codec.read_bool());
}

TEST(FastCodec, RefusesAnEmptyRange) {
    EXPECT_THAT([] { FastCodec(nullptr, nullptr); },
                testing::ThrowsMessage<std::invalid_argument>(testing::StrEq(
                    "ERROR.  FastCodec cannot be constructed because end_address(0) <= begin_address(0)")));
}

}  // namespace
}  // namespace Sorvik
