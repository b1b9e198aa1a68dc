#include "qxapi/Backend/Common/Buffer.h"

#include <algorithm>
#include <cstring>

namespace Quarrix {

Buffer::Buffer(size_t capacity) : _buffer(new char[capacity]), _limit(capacity), _capacity(capacity) {}

Buffer::~Buffer() {
    adopt(nullptr, 0, true);
}

void Buffer::reset(size_t capacity) {
    adopt(new char[capacity](), capacity, false);
}

void Buffer::reset(char* buffer, size_t capacity) {
    std::fill_n(buffer, capacity, '\0');
    adopt(buffer, capacity, true);
}

void Buffer::compact() {
    QX_ASSERT(_position <= _limit);
    const size_t unread = remaining();
    if (unread > 0 && _position > 0) {
        std::memmove(_buffer, current(), unread);
    }
    clear();
    _position = unread;
}

void Buffer::adopt(char* buffer, size_t capacity, bool external) {
    if (!_usesExternalBuffer) {
        delete[] _buffer;
    }
    _buffer = buffer;
    _capacity = capacity;
    _usesExternalBuffer = external;
    clear();
}

}  // namespace Quarrix
