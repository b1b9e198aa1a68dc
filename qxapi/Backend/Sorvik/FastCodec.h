#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/Backend/Sorvik/DumbCrypt.h"
#include "qxapi/Backend/Sorvik/bufstl/bufstring.h"

namespace Sorvik {

/// A read or a write does not fit the codec's range, or a value does not fit the encoding.
class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A cursor over the caller's bytes that writes or reads fields in the compact encoding
/// (docs/formats.md has it byte by byte).
///
/// Nothing outside the range is ever touched: an operation that would leave it throws CodecError.
/// A write may use the bytes between the cursor and the end of the range as scratch space. Readers do
/// not validate values. One thread uses a codec, in one direction.
///
/// No operation lets `this` escape, which is why the out-of-line helpers are static: a codec in a local
/// variable lives in registers, where the stores through `char*` cannot alias it.
class FastCodec {
public:
    static constexpr size_t MAX_STRING_SIZE = 65535;
    static constexpr size_t MAX_SEQUENCE_SIZE = 32767;

    /// @throws std::invalid_argument if the range is empty or inverted.
    FastCodec(char* begin, char* end) : _buf(begin), _begin(begin), _end(end) {
        if (QX_UNLIKELY(begin >= end)) {
            throwEmptyRange(begin, end);
        }
    }

    /// Bytes written or read so far.
    size_t size() const { return static_cast<size_t>(_buf - _begin); }
    size_t remaining() const { return static_cast<size_t>(_end - _buf); }

    /// Whether the cursor lies within the range, which only a stray write to the codec itself can change.
    bool check() const { return _begin <= _buf && _buf <= _end; }

    /// Returns the cursor to the start of the range.
    void reset() { _buf = _begin; }

    /// Moves the cursor to where `copy`, a copy of this codec, has got to. The cursor is stored alone, in
    /// one word, so that the caller who reads it back next gets it straight from the store.
    QX_INLINE void catchUp(const FastCodec& copy) { _buf = copy._buf; }

    /// Seven bits to a byte, lowest first; bit 7 announces another byte. The value is taken as unsigned.
    template <class T>
    QX_INLINE void write_varint(T value) {
        const uint64_t bits = static_cast<std::make_unsigned_t<T>>(value);
        if (bits < MORE) {
            write_uint8(static_cast<unsigned char>(bits));
        } else {
            _buf = QX_LIKELY(remaining() >= MAX_VARINT_SIZE) ? spread(_buf, bits)
                                                             : spreadNearEnd(_buf, _end, bits);
        }
    }

    /// Drops the bits that T has no room for. More than ten groups are an error.
    template <class T>
    QX_INLINE void read_varint(T& result) {
        requireInput(1);
        if (static_cast<unsigned char>(*_buf) < MORE) {
            result = static_cast<T>(*_buf++);
        } else {
            result = static_cast<T>(readGroups());
        }
    }

    /// Zigzag maps 0, -1, 1, -2 ... to 0, 1, 2, 3 ..., so that small negative numbers stay short.
    QX_INLINE void write_varint16_zigzag(short value) { write_varint(zigzag(value)); }
    QX_INLINE void write_varint32_zigzag(int value) { write_varint(zigzag(value)); }
    QX_INLINE void write_varint64_zigzag(long value) { write_varint(zigzag(value)); }
    QX_INLINE void read_varint16_zigzag(short& result) { result = readZigzag<short>(); }
    QX_INLINE void read_varint32_zigzag(int& result) { result = readZigzag<int>(); }
    QX_INLINE void read_varint64_zigzag(long& result) { result = readZigzag<long>(); }

    QX_INLINE void write_int16(short value) { write_varint16_zigzag(value); }
    QX_INLINE void write_int32(int value) { write_varint32_zigzag(value); }
    QX_INLINE void write_int64(long long value) { write_varint64_zigzag(value); }
    QX_INLINE short read_int16() { return readZigzag<short>(); }
    QX_INLINE int read_int32() { return readZigzag<int>(); }
    QX_INLINE long long read_int64() { return readZigzag<long long>(); }

    QX_INLINE void write_uint16(unsigned short value) { write_varint(value); }
    QX_INLINE void write_uint32(unsigned int value) { write_varint(value); }
    QX_INLINE void write_uint64(unsigned long long value) { write_varint(value); }
    QX_INLINE unsigned short read_uint16() { return readUnsigned<unsigned short>(); }
    QX_INLINE unsigned int read_uint32() { return readUnsigned<unsigned int>(); }
    QX_INLINE unsigned long long read_uint64() { return readUnsigned<unsigned long long>(); }

    /// One byte each. Any byte but 0 reads as true.
    QX_INLINE void write_bool(bool value) { write_uint8(value ? 1 : 0); }
    QX_INLINE void write_int8(char value) { writeFixed(value); }
    QX_INLINE void write_uint8(unsigned char value) { writeFixed(value); }
    QX_INLINE bool read_bool() { return read_uint8() != 0; }
    QX_INLINE char read_int8() { return readFixed<char>(); }
    QX_INLINE unsigned char read_uint8() { return readFixed<unsigned char>(); }

    /// The value's own bytes, little-endian; IEEE 754 for the two floating-point forms.
    void write_uint16_fixed(unsigned short value) { writeFixed(value); }
    void write_int32_fixed(int value) { writeFixed(value); }
    void write_uint32_fixed(unsigned int value) { writeFixed(value); }
    void write_int64_fixed(long long value) { writeFixed(value); }
    void write_float4(float value) { writeFixed(value); }
    void write_float8(double value) { writeFixed(value); }
    unsigned short read_uint16_fixed() { return readFixed<unsigned short>(); }
    int read_int32_fixed() { return readFixed<int>(); }
    unsigned int read_uint32_fixed() { return readFixed<unsigned int>(); }
    long long read_int64_fixed() { return readFixed<long long>(); }
    float read_float4() { return readFixed<float>(); }
    double read_float8() { return readFixed<double>(); }

    /// The raw value of a decimal. Its three markers and the values 0 to 31 take one byte.
    template <class T>
    QX_INLINE void write_varint_special(T value) {
        const auto raw = static_cast<uint64_t>(value);
        const uint64_t marker = raw - MARKER_BASE;
        if (marker >= 1 && marker <= 3) {
            write_uint8(static_cast<unsigned char>(marker << 1 | 1));
        } else if (raw < 32) {
            write_uint8(static_cast<unsigned char>(raw << 2));
        } else {
            write_uint8(static_cast<unsigned char>(raw << 2 | MORE));
            write_varint(raw >> 5);
        }
    }

    /// Also takes the short form of negative values (bit 1: complement), which we never write.
    QX_INLINE void read_varint_special(unsigned long& result) {
        const unsigned first = read_uint8();
        uint64_t magnitude = first >> 2 & 0x1F;
        if (first >= MORE) {
            magnitude |= readGroups() << 5;
        } else if (first == 0x07 || first == 0x05 || first == 0x03) {
            result = MARKER_BASE + (first >> 1);
            return;
        }
        result = (first & 2) != 0 ? ~magnitude : magnitude;
    }

    /// The length as a varint, then the bytes, NULs among them. At most MAX_STRING_SIZE bytes.
    QX_INLINE void write_string(const std::string& x) { __write_string(x, false); }
    QX_INLINE void write_string(const bufstl::bufstring& x) { __write_string(x, false, true); }
    std::string read_string() { return __read_string(false); }
    QX_INLINE void read_string(bufstl::bufstring& x) { __read_string(x, false, true); }

    /// Reads a string without copying it. The view points into the codec's range.
    QX_INLINE std::string_view read_string_view() { return readBytes(read_uint16()); }

    /// Reads a string into `x`, whose storage is used again.
    QX_INLINE void read_string(std::string& x) {
        const std::string_view text = read_string_view();
        if (text.empty()) {
            x.clear();
        } else {
            assign(x, text);
        }
    }

    /// A string whose length takes exactly two bytes.
    void write_string_fixed(const bufstl::bufstring& x) { __write_string(x, false, false); }
    void read_string_fixed(bufstl::bufstring& x) { __read_string(x, false, false); }

    /// A string whose bytes are scrambled in the encoding, and only there.
    QX_INLINE void write_cryptstring(const bufstl::bufstring& x) { __write_string(x, true, true); }
    QX_INLINE void read_cryptstring(bufstl::bufstring& x) { __read_string(x, true, true); }

    /// Strings carry any bytes, so a blob is encoded as one.
    void write_blob(const bufstl::bufstring& x) { write_string(x); }
    void read_blob(bufstl::bufstring& x) { read_string(x); }
    void write_cryptblob(const bufstl::bufstring& x) { write_cryptstring(x); }
    void read_cryptblob(bufstl::bufstring& x) { read_cryptstring(x); }

    /// The element count of a sequence, at most MAX_SEQUENCE_SIZE: one byte, or two with the high one first.
    QX_INLINE void write_length(size_t n) {
        if (QX_LIKELY(n < MORE)) {
            write_uint8(static_cast<unsigned char>(n));
        } else if (n <= MAX_SEQUENCE_SIZE) {
            writeFixed(__builtin_bswap16(static_cast<uint16_t>(n | MORE << 8)));
        } else {
            throwTooLong("sequence", n, MAX_SEQUENCE_SIZE);
        }
    }

    QX_INLINE unsigned short read_length() {
        const unsigned first = read_uint8();
        return static_cast<unsigned short>(QX_LIKELY(first < MORE) ? first
                                                                   : (first - MORE) << 8 | read_uint8());
    }

    /// @throws CodecError unless `n` more bytes can be read.
    QX_INLINE void requireInput(size_t n) const {
        if (QX_UNLIKELY(n == 1 ? _buf == _end : n > remaining())) {
            throwEndOfInput();
        }
    }

private:
    static constexpr unsigned MORE = 0x80;
    static constexpr uint64_t MORE_IN_EACH_BYTE = 0x8080808080808080;
    static constexpr size_t MAX_VARINT_SIZE = 10;

    /// The decimal markers NMA, NDA and NA are this plus 1, 2 and 3.
    static constexpr uint64_t MARKER_BASE = uint64_t{1} << 63;

    /// Part of the log-file format: files written with another value cannot be read.
    static constexpr unsigned SCRAMBLE_SALT = 0x5B;

    struct Groups {
        uint64_t value;
        char* next;
    };

    template <class T>
    QX_INLINE static std::make_unsigned_t<T> zigzag(T value) {
        using Bits = std::make_unsigned_t<T>;
        return static_cast<Bits>(static_cast<Bits>(value) << 1 ^ static_cast<Bits>(value < 0 ? -1 : 0));
    }

    template <class T>
    QX_INLINE T readZigzag() {
        const auto bits = readUnsigned<std::make_unsigned_t<T>>();
        return static_cast<T>(bits >> 1 ^ (0 - (bits & 1)));
    }

    template <class T>
    QX_INLINE T readUnsigned() {
        T value;
        read_varint(value);
        return value;
    }

    QX_INLINE uint64_t readGroups() {
        const Groups groups =
            QX_LIKELY(remaining() >= MAX_VARINT_SIZE) ? gather(_buf) : gatherNearEnd(_buf, _end);
        _buf = groups.next;
        return groups.value;
    }

    /// Reads a varint eight bytes at a time. Ten bytes must be readable at `in`.
    QX_INLINE static Groups gather(char* in) {
        uint64_t word;
        std::memcpy(&word, in, sizeof word);
        const uint64_t lastBytes = ~word & MORE_IN_EACH_BYTE;
        if (lastBytes != 0) {
            return {closeGaps(word & (lastBytes ^ (lastBytes - 1))),
                    in + __builtin_ctzll(lastBytes) / 8u + 1};
        }
        const uint64_t ninth = static_cast<unsigned char>(in[8]);
        if (QX_LIKELY(ninth < MORE)) {
            return {closeGaps(word) | ninth << 56, in + 9};
        }
        return gatherNearEnd(in, in + MAX_VARINT_SIZE);
    }

    /// Writes a varint of two bytes or more, eight bytes at a time. Ten bytes must be writable at `out`.
    QX_INLINE static char* spread(char* out, uint64_t value) {
        if (value >> 56 == 0) {
            const unsigned continued = groupsAbove(63u ^ static_cast<unsigned>(__builtin_clzll(value)));
            const uint64_t word = openGaps(value) | MORE_IN_EACH_BYTE >> (64 - 8 * continued);
            std::memcpy(out, &word, sizeof word);
            return out + continued + 1;
        }
        const uint64_t word = openGaps(value) | MORE_IN_EACH_BYTE;
        std::memcpy(out, &word, sizeof word);
        out[8] = static_cast<char>(value >> 56);  // bit 63 doubles as the announcement of a tenth byte
        out[9] = 1;
        return out + 9 + (value >> 63);
    }

    /// The groups of seven bits that a number needs beyond the first, by the index of its highest set bit.
    QX_INLINE static unsigned groupsAbove(unsigned topBit) {
        static constexpr unsigned char groups[64] = {0, 0, 0, 0, 0, 0, 0,  //
                                                     1, 1, 1, 1, 1, 1, 1,  //
                                                     2, 2, 2, 2, 2, 2, 2,  //
                                                     3, 3, 3, 3, 3, 3, 3,  //
                                                     4, 4, 4, 4, 4, 4, 4,  //
                                                     5, 5, 5, 5, 5, 5, 5,  //
                                                     6, 6, 6, 6, 6, 6, 6,  //
                                                     7, 7, 7, 7, 7, 7, 7,  //
                                                     8, 8, 8, 8, 8, 8, 8,  //
                                                     9};
        return groups[topBit];
    }

    /// Joins the low seven bits of eight bytes into 56 bits.
    QX_INLINE static uint64_t closeGaps(uint64_t x) {
        x = (x & 0x007F007F007F007F) | (x >> 1 & 0x3F803F803F803F80);
        x = (x & 0x00003FFF00003FFF) | (x >> 2 & 0x0FFFC0000FFFC000);
        return (x & 0x000000000FFFFFFF) | (x >> 32) << 28;
    }

    /// Deals the low 56 bits out to eight bytes. Adding a multiple of the part to move takes fewer operations
    /// than joining two masked parts.
    QX_INLINE static uint64_t openGaps(uint64_t x) {
        x = (x & 0x000000000FFFFFFF) | (x << 4 & 0x0FFFFFFF00000000);
        x += (x & 0x0FFFC0000FFFC000) * 3;
        return x + (x & 0x3F803F803F803F80);
    }

    template <class T>
    QX_INLINE void writeFixed(T value) {
        requireRoom(sizeof value);
        std::memcpy(_buf, &value, sizeof value);
        _buf += sizeof value;
    }

    template <class T>
    QX_INLINE T readFixed() {
        T value;
        std::memcpy(&value, readBytes(sizeof value).data(), sizeof value);
        return value;
    }

    QX_INLINE std::string_view readBytes(size_t n) {
        requireInput(n);
        _buf += n;
        return {_buf - n, n};
    }

    QX_INLINE void writeText(const char* text, size_t n, bool encrypt, bool useVarLen) {
        if (useVarLen && n < MORE && n < remaining()) {
            *_buf = static_cast<char>(n);
            copyShort(_buf + 1, text, n);
            if (encrypt) {
                scramble(_buf + 1, n);
            }
            _buf += n + 1;
        } else {
            _buf = writeText(_buf, _end, {text, n}, encrypt, useVarLen);
        }
    }

    /// Copies fewer than 128 bytes without a call: the usual lengths of identifiers take two moves.
    QX_INLINE static void copyShort(char* out, const char* in, size_t n) {
        if (n >= 8) {
            for (size_t done = 0; done + 8 < n; done += 8) {
                copyWord<uint64_t>(out + done, in + done);
            }
            copyWord<uint64_t>(out + n - 8, in + n - 8);
        } else if (n >= 4) {
            copyWord<uint32_t>(out, in);
            copyWord<uint32_t>(out + n - 4, in + n - 4);
        } else if (n > 0) {
            out[0] = in[0];
            out[n / 2] = in[n / 2];
            out[n - 1] = in[n - 1];
        }
    }

    template <class Word>
    QX_INLINE static void copyWord(char* out, const char* in) {
        Word word;
        std::memcpy(&word, in, sizeof word);
        std::memcpy(out, &word, sizeof word);
    }

    QX_INLINE void __write_string(const std::string& x, bool encrypt) {
        writeText(x.data(), x.size(), encrypt, true);
    }

    QX_INLINE void __write_string(const bufstl::bufstring& x, bool encrypt, bool useVarLen) {
        writeText(x.c_str(), x.size_(), encrypt, useVarLen);
    }

    std::string __read_string(bool encrypt) {
        std::string text(read_string_view());
        unscrambleIf(encrypt, text.data(), text.size());
        return text;
    }

    QX_INLINE void __read_string(bufstl::bufstring& x, bool encrypt, bool useVarLen) {
        const std::string_view text = readBytes(useVarLen ? read_uint16() : read_uint16_fixed());
        x.assign(text.data(), text.size());
        unscrambleIf(encrypt, x.data(), text.size());
    }

    QX_INLINE static void unscrambleIf(bool scrambled, char* text, size_t n) {
        if (scrambled) {
            Quarrix::DumbCrypt::decrypt(text, static_cast<int>(n), SCRAMBLE_SALT);
        }
    }

    QX_INLINE void requireRoom(size_t n) const {
        if (QX_UNLIKELY(n == 1 ? _buf == _end : n > remaining())) {
            throwOutOfRoom();
        }
    }

    static Groups gatherNearEnd(char* in, const char* end);
    static char* spreadNearEnd(char* out, const char* end, uint64_t value);
    static char* writeText(char* out, char* end, std::string_view text, bool encrypt, bool useVarLen);
    static void assign(std::string& x, std::string_view text);
    static void scramble(char* text, size_t n);

    [[noreturn, gnu::cold]] static void throwEmptyRange(const char* begin, const char* end);
    [[noreturn, gnu::cold]] static void throwEndOfInput();
    [[noreturn, gnu::cold]] static void throwOutOfRoom();
    [[noreturn, gnu::cold]] static void throwTooLong(const char* what, size_t size, size_t limit);

    char* _buf;
    char* _begin;
    char* _end;
};

}  // namespace Sorvik
