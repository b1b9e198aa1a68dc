#include "qxapi/Backend/Sorvik/FastCodec.h"

namespace Sorvik {

FastCodec::Groups FastCodec::gatherNearEnd(char* in, const char* end) {
    uint64_t value = 0;
    for (unsigned shift = 0; shift < 7 * MAX_VARINT_SIZE; shift += 7) {
        if (in == end) {
            throwEndOfInput();
        }
        const uint64_t byte = static_cast<unsigned char>(*in++);
        value |= (byte & 0x7F) << shift;
        if (byte < MORE) {
            return {value, in};
        }
    }
    throw CodecError("FastCodec: a number runs over more than ten bytes.");
}

char* FastCodec::spreadNearEnd(char* out, const char* end, uint64_t value) {
    char bytes[MAX_VARINT_SIZE];
    const auto size = spread(bytes, value) - bytes;
    if (size > end - out) {
        throwOutOfRoom();
    }
    std::memcpy(out, bytes, static_cast<size_t>(size));
    return out + size;
}

char* FastCodec::writeText(char* out, char* end, std::string_view text, bool encrypt, bool useVarLen) {
    if (text.size() > MAX_STRING_SIZE) {
        throwTooLong("string", text.size(), MAX_STRING_SIZE);
    }
    if (out == end) {
        throwOutOfRoom();
    }
    FastCodec codec(out, end);
    const auto length = static_cast<unsigned short>(text.size());
    useVarLen ? codec.write_uint16(length) : codec.write_uint16_fixed(length);
    codec.requireRoom(length);
    std::memcpy(codec._buf, text.data(), length);
    if (encrypt) {
        scramble(codec._buf, length);
    }
    return codec._buf + length;
}

void FastCodec::scramble(char* text, size_t n) {
    Quarrix::DumbCrypt::encrypt(text, static_cast<int>(n), SCRAMBLE_SALT);
}

void FastCodec::assign(std::string& x, std::string_view text) {
    // Identifiers tend to keep their length from one message to the next, and assign() is not cheap.
    if (x.size() == text.size()) {
        std::memcpy(x.data(), text.data(), text.size());
    } else {
        x.assign(text);
    }
}

void FastCodec::throwEmptyRange(const char* begin, const char* end) {
    throw std::invalid_argument("ERROR.  FastCodec cannot be constructed because end_address(" +
                                std::to_string(reinterpret_cast<intptr_t>(end)) + ") <= begin_address(" +
                                std::to_string(reinterpret_cast<intptr_t>(begin)) + ")");
}

void FastCodec::throwEndOfInput() {
    throw CodecError("FastCodec: the input ends inside a field.");
}

void FastCodec::throwOutOfRoom() {
    throw CodecError("FastCodec: no room for the next field.");
}

void FastCodec::throwTooLong(const char* what, size_t size, size_t limit) {
    throw CodecError(std::string("FastCodec: a ") + what + " of size " + std::to_string(size) +
                     " exceeds the limit of " + std::to_string(limit) + ".");
}

}  // namespace Sorvik
