#pragma once

namespace Quarrix {

/// Keeps stored text out of plain sight by substituting bytes. It is no cipher: anyone who has this
/// library can undo it, so it protects no secret.
///
/// Each call changes the `len` bytes at `s` in place, and nothing if `len` is not positive. The same `salt`
/// undoes what it did. Any thread may call.
struct DumbCrypt {
    /// Only the low eight bits of the salt matter. The result may hold NUL bytes.
    static void encrypt(char* s, int len, unsigned salt);
    static void decrypt(char* s, int len, unsigned salt);

    /// Leaves NUL bytes alone and makes no new ones, so a C string keeps its length. The salt counts
    /// modulo 255.
    static void encryptNZ(char* s, int len, unsigned salt);
    static void decryptNZ(char* s, int len, unsigned salt);
};

}  // namespace Quarrix
