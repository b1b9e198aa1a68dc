#pragma once

#include <cstddef>

#include "qxapi/Backend/Common/Assert.h"

namespace Quarrix {

/// Bytes with a window on them: 0 <= mark <= position <= limit <= capacity.
///
/// Fill it at current() and advancePosition(); flip() to read back what was written; compact() to move
/// the unread rest to the front and go on filling. A call that would break the order above is a bug of
/// the caller's and stops the process. One thread at a time may use a buffer.
class Buffer {
public:
    /// Owns `capacity` bytes, which are not zeroed.
    explicit Buffer(size_t capacity = 1);
    ~Buffer();

    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    /// Starts afresh on `capacity` zeroed bytes of its own.
    void reset(size_t capacity);

    /// Starts afresh on the caller's storage, which it zeroes and never frees.
    void reset(char* buffer, size_t capacity);

    char* buffer() const { return _buffer; }
    char* current() const { return _buffer + _position; }
    size_t capacity() const { return _capacity; }
    size_t limit() const { return _limit; }
    size_t position() const { return _position; }
    size_t remaining() const { return _limit - _position; }
    bool hasRemaining() const { return remaining() > 0; }

    void setPosition(size_t n) {
        _position = n;
        checkInvariant();
    }
    void advancePosition(size_t n) { setPosition(_position + n); }
    void decrementPosition(size_t n) { setPosition(_position - n); }

    void setLimit(size_t n) {
        _limit = n;
        checkInvariant();
    }

    /// Opens the window over the whole storage. The contents stay.
    void clear() {
        rewind();
        _limit = _capacity;
    }

    /// Turns from writing to reading: the window becomes the bytes before the position.
    void flip() {
        _limit = _position;
        rewind();
    }

    /// Turns from reading to writing: the unread bytes move to the front, and the position follows them.
    void compact();

    /// Remembers the position for reset().
    void mark() { _mark = _position; }
    void reset() { _position = _mark; }

    /// Returns the position and the mark to the start.
    void rewind() { _position = _mark = 0; }

private:
    void checkInvariant() const {
        QX_ASSERT(_mark <= _position);
        QX_ASSERT(_position <= _limit);
        QX_ASSERT(_limit <= _capacity);
    }

    void adopt(char* buffer, size_t capacity, bool external);

    char* _buffer;
    size_t _mark = 0;
    size_t _position = 0;
    size_t _limit;
    size_t _capacity;
    bool _usesExternalBuffer = false;
};

}  // namespace Quarrix
