#include "qxapi/Backend/Sorvik/TextWriter.h"

#include <gtest/gtest.h>

namespace Sorvik {
namespace {

using Quarrix::FastOStream;

/// Writes ( 1 [ 2 3 ] ) behind `prefix`.
std::string layOut(const std::string& prefix, bool pretty, bool terminal) {
    Quarrix::StaticOStream<1024> text;
    text << prefix;
    TextCodec<FastOStream> codec(text);
    TextWriter<FastOStream> writer(codec, pretty, static_cast<int>(prefix.size()));
    const auto item = [&](int value) {
        writer.newfield();
        writer.out().write_int32(value);
    };

    const auto outside = writer.push("(", terminal);
    item(1);
    writer.newfield();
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
    EXPECT_EQ(layOut("", true, false), "( 1\n  [ 2\n    3 ] )");
}

TEST(TextWriter, CountsColumnsFromTheStartOfTheLineModulo256) {
    EXPECT_EQ(layOut("abc", true, false), "( 1\n     [ 2\n       3 ] )");
    EXPECT_EQ(layOut(std::string(258, '.'), true, false), "( 1\n    [ 2\n      3 ] )");
}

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
