/*
 * Checks four in-place scrambling routines against fixed bytes, then undoes them under salts
 * around the values where the salt wraps, and last probes lengths of -1, 0 and 1.
 */
#include "qxapi/Backend/Sorvik/DumbCrypt.h"

#include <numeric>
#include <string>

#include <gtest/gtest.h>

namespace Quarrix {
namespace {

using namespace std::string_literals;

std::string applied(void (*operation)(char*, int, unsigned), std::string bytes, unsigned salt) {
    operation(bytes.data(), static_cast<int>(bytes.size()), salt);
    return bytes;
}

// If this fails, log files that exist can no longer be read.
TEST(DumbCrypt, KeepsItsTables) {
    const std::string text = "EUR/USD\0\xFF"s;
    // Salt 261 must give the same bytes as 5, so here the salt counts modulo 256. Both U's come
    // out as 0x82 although they stand at different positions.
    for (const unsigned salt : {5, 261}) {
        EXPECT_EQ(applied(DumbCrypt::encrypt, text, salt), "\x51\x82\x44\x94\x82\xE9\x36\x9C\x6B"s);
    }
    // Here the salt repeats after 255 instead, since 260 and 5 agree, and the zero byte stays
    // zero.
    for (const unsigned salt : {5, 260}) {
        EXPECT_EQ(applied(DumbCrypt::encryptNZ, text, salt), "\xC9\xA0\x43\x9A\xA0\x05\x01\x00\x7A"s);
    }
}

TEST(DumbCrypt, RestoresEveryByteUnderAnySalt) {
    std::string all(256, '\0');
    std::iota(all.begin(), all.end(), 0);
    for (const unsigned salt : {0U, 1U, 254U, 255U, 256U, 0xFFFFFFFEU, 0xFFFFFFFFU}) {
        EXPECT_EQ(applied(DumbCrypt::decrypt, applied(DumbCrypt::encrypt, all, salt), salt), all) << salt;

        const std::string scrambled = applied(DumbCrypt::encryptNZ, all, salt);
        // The last zero is at index 0, where the input has its own, so no other byte value was
        // turned into one.
        EXPECT_EQ(scrambled.rfind('\0'), 0u) << salt;
        EXPECT_EQ(applied(DumbCrypt::decryptNZ, scrambled, salt), all) << salt;
    }
}

TEST(DumbCrypt, TouchesNothingBeyondTheLength) {
    for (const auto operation :
         {DumbCrypt::encrypt, DumbCrypt::decrypt, DumbCrypt::encryptNZ, DumbCrypt::decryptNZ}) {
        char text[] = "abc";
        operation(text, -1, 5);
        operation(text, 0, 5);
        EXPECT_STREQ(text, "abc");
        operation(text, 1, 5);
        EXPECT_STREQ(text + 1, "bc");
    }
}

}  // namespace
}  // namespace Quarrix
