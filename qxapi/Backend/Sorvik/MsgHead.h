#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Sorvik {

/// Names a message's type. An API message and its backend twin have the same identifier.
using MsgType_t = uint16_t;

/// The 12 bytes in front of every message body, on the gateway connection and in log files.
/// The struct is their exact image: little-endian, without padding.
struct [[gnu::packed]] MsgHead {
    uint16_t length;  ///< bytes that follow this field: the rest of the header, and the body
    MsgType_t id;
    int64_t nsecs;  ///< the writer's clock, in nanoseconds since the Unix epoch

    static constexpr size_t SIZE = 12;

    /// The `length` of a record without a body.
    static constexpr size_t MIN_LENGTH = SIZE - sizeof(uint16_t);

    /// The longest body that `length` can announce. The gateway connection has a lower limit of its own.
    static constexpr size_t MAX_BODY_SIZE = UINT16_MAX - MIN_LENGTH;

    /// The header for a body of `bodySize` bytes, which must not exceed MAX_BODY_SIZE.
    static MsgHead forBody(size_t bodySize, MsgType_t id, int64_t nsecs) {
        return {static_cast<uint16_t>(bodySize + MIN_LENGTH), id, nsecs};
    }

    /// The header in the SIZE bytes at `bytes`, unchecked.
    static MsgHead load(const char* bytes) {
        MsgHead head;
        std::memcpy(&head, bytes, SIZE);
        return head;
    }

    void store(char* bytes) const { std::memcpy(bytes, this, SIZE); }

    /// The distance from this header to the next.
    size_t recordSize() const { return length + sizeof length; }

    /// Meaningful only when `length` is at least MIN_LENGTH.
    size_t bodySize() const { return length - MIN_LENGTH; }
};

static_assert(sizeof(MsgHead) == MsgHead::SIZE);
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "headers and fixed-width fields are copied as they are");

}  // namespace Sorvik
