#include "qxapi/Backend/Sorvik/DumbCrypt.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Quarrix {
namespace {

template <size_t N>
using Permutation = std::array<uint8_t, N>;

/// A Fisher-Yates shuffle of 0 to N - 1, driven by a 32-bit xorshift generator.
template <size_t N>
constexpr Permutation<N> shuffled(uint32_t state) {
    Permutation<N> table{};
    for (size_t i = 0; i < N; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const size_t other = state % (i + 1);
        table[i] = table[other];
        table[other] = static_cast<uint8_t>(i);
    }
    return table;
}

template <size_t N>
constexpr Permutation<N> inverse(const Permutation<N>& forward) {
    Permutation<N> table{};
    for (size_t i = 0; i < N; ++i) {
        table[forward[i]] = static_cast<uint8_t>(i);
    }
    return table;
}

// Part of the log format: with another seed or shuffle, existing files become unreadable.
constexpr auto shuffle_fwd = shuffled<256>(0x51584150);
constexpr auto shuffle_rev = inverse(shuffle_fwd);
constexpr auto shuffle_fwd_NZ = shuffled<255>(0x534F5256);
constexpr auto shuffle_rev_NZ = inverse(shuffle_fwd_NZ);

template <typename Substitute>
void substitute(char* s, int len, Substitute replacement) {
    for (int i = 0; i < len; ++i) {
        s[i] = static_cast<char>(replacement(static_cast<uint8_t>(s[i])));
    }
}

}  // namespace

void DumbCrypt::encrypt(char* s, int len, unsigned salt) {
    substitute(s, len, [salt](unsigned byte) { return shuffle_fwd[(byte + salt) % 256]; });
}

void DumbCrypt::decrypt(char* s, int len, unsigned salt) {
    substitute(s, len, [salt](unsigned byte) { return (shuffle_rev[byte] - salt) % 256; });
}

void DumbCrypt::encryptNZ(char* s, int len, unsigned salt) {
    substitute(s, len, [shift = salt % 255](unsigned byte) {
        return byte == 0 ? 0U : shuffle_fwd_NZ[(byte - 1 + shift) % 255] + 1U;
    });
}

void DumbCrypt::decryptNZ(char* s, int len, unsigned salt) {
    substitute(s, len, [shift = salt % 255](unsigned byte) {
        return byte == 0 ? 0U : (shuffle_rev_NZ[byte - 1] + 255 - shift) % 255 + 1U;
    });
}

}  // namespace Quarrix
