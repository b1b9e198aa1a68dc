/*
 * Checks the text form of messages: TextWriter places brackets, blanks and line breaks, and
 * TextCodec prints the values between them, both into the same fixed-size stream. A caller
 * announces each value with newfield() and hands what push() returned to the matching pop(),
 * innermost bracket first.
 */
#include "qxapi/Backend/Sorvik/TextWriter.h"

#include <climits>

#include <gtest/gtest.h>

#include "qxapi/Backend/Sorvik/BufferAllocator.h"

namespace Sorvik {
namespace {

using Quarrix::FastOStream;

/// Writes ( 1 [ 2 3 ] ) behind `prefix`.
std::string layOut(const std::string& prefix, bool pretty, bool terminal) {
    Quarrix::StaticOStream<1024> text;
    text << prefix;
    TextCodec<FastOStream> codec(text);
    // The prefix length tells the writer at which column its output begins, and the indents count
    // from there.
    TextWriter<FastOStream> writer(codec, pretty, static_cast<int>(prefix.size()));
    const auto item = [&](int value) {
        writer.newfield();
        writer.out().write_int32(value);
    };

    const auto outside = writer.push("(", terminal);
    item(1);
    writer.newfield();
    // Asks for a bracket that may break lines, yet it stays on one line when the outer one is
    // terminal.
    const auto record = writer.push("[", false);
    item(2);
    item(3);
    writer.pop("]", record);
    writer.pop(")", outside);
    return text.ends() + prefix.size();
}

TEST(TextWriter, LaysOutNestedBrackets) {
    EXPECT_EQ(layOut("", false, false), "(1 [2 3])");
    EXPECT_EQ(layOut("", true, true), "( 1  [ 2  3 ] )");
    // A new line is indented to the column just behind the open bracket and its blank: 2 in the
    // outer one, 4 in the inner one.
    EXPECT_EQ(layOut("", true, false), "( 1\n  [ 2\n    3 ] )");
}

TEST(TextWriter, CountsColumnsFromTheStartOfTheLineModulo256) {
    EXPECT_EQ(layOut("abc", true, false), "( 1\n     [ 2\n       3 ] )");
    // 258 counts as column 2, so the lines start at 4 and 6 instead of 260 and 262.
    EXPECT_EQ(layOut(std::string(258, '.'), true, false), "( 1\n    [ 2\n      3 ] )");
}

TEST(TextWriter, LeavesTheBlanksInAnEmptySequence) {
    for (const auto& [pretty, expected] : {std::pair(true, "[  ]"), std::pair(false, "[]")}) {
        Quarrix::StaticOStream<16> text;
        TextCodec<FastOStream> codec(text);
        TextWriter<FastOStream> writer(codec, pretty, 0);
        // push writes its blank behind the bracket and pop another before it, which makes two with
        // nothing between them.
        writer.pop("]", writer.push("[", false));
        EXPECT_STREQ(text.ends(), expected);
    }
}

TEST(TextCodec, WritesEveryWidthInDecimal) {
    Quarrix::StaticOStream<128> text;
    // The codec puts nothing between values, so the blanks are written by hand. Floating-point
    // numbers get five decimals.
    TextCodec<FastOStream> codec(text);
    codec.write_int16(SHRT_MIN);
    codec.write_uint16(USHRT_MAX);
    codec.write_data(" ");
    codec.write_int64(LLONG_MIN);
    codec.write_uint64(ULLONG_MAX);
    codec.write_data(" ");
    codec.write_float4(0.25F);
    EXPECT_STREQ(text.ends(), "-3276865535 -922337203685477580818446744073709551615 0.25000");
}

TEST(TextCodec, WritesEveryByteOfAnInBlockString) {
    alignas(8) char region[64];
    BufferAllocator alloc(region, sizeof region, "site", "name");
    bufstl::bufstring in(alloc);
    in.assign("a\0b", 3);

    Quarrix::StaticOStream<32> text;
    TextCodec<FastOStream> codec(text);
    codec.write_string(in);
    codec.write_cryptstring(in);
    codec.write_string(std::string("a\0b", 3));
    // Compared by size because the output contains zero bytes. In-block strings are written in
    // full, 5 bytes each with quotes, while the std::string ends at its zero and takes 3.
    EXPECT_EQ(std::string(text.begin(), text.size()), std::string("\"a\0b\"\"a\0b\"\"a\"", 13));
}

// The null raw field adds nothing, the inner quote stays as it is, and the std::string again ends
// at its zero byte.
TEST(TextCodec, WritesBytesAsNumbersAndEscapesNothing) {
    Quarrix::StaticOStream<128> text;
    TextCodec<FastOStream> codec(text);
    codec.write_int8('\xFF');
    codec.write_bool(false);
    codec.write_uint8(255);
    codec.write_rawfield(nullptr);
    codec.write_cryptstring(std::string("a\"b\0c", 5));
    codec.write_float8(2.5);
    EXPECT_STREQ(text.ends(), "-1F255\"a\"b\"2.50000");
}

}  // namespace
}  // namespace Sorvik
