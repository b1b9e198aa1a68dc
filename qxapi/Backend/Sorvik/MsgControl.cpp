/*
 * Sets up a message block in memory that the caller supplies, and later closes it. initialize()
 * looks up the type's descriptor, places the control record in front and has the descriptor
 * construct the message from that record's allocator. finalize() adds the allocator's totals to
 * statistics shared by all blocks of the type, then clears the block's pointers.
 */
#include "qxapi/Backend/Sorvik/MsgControl.h"

#include <algorithm>
#include <climits>
#include <iostream>
#include <stdexcept>
#include <string>

namespace Sorvik {
namespace {

[[noreturn, gnu::cold]] void throwInvalidId(MsgType_t id, const MsgProtocol& protocol) {
    throw std::runtime_error("Invalid id '" + std::to_string(id) + "' for protocol '" + protocol.getName() +
                             "'");
}

void record(MsgStats& stats, const BufferAllocator& alloc) {
    constexpr auto RELAXED = std::memory_order_relaxed;
    const uint64_t size = alloc.size();

    stats.nalloc.fetch_add(size, RELAXED);
    if (alloc.unused_size() != 0) {
        stats.ndealloc.fetch_add(static_cast<uint64_t>(alloc.unused_size()), RELAXED);
    }
    uint64_t largest = stats.max_size.load(RELAXED);
    // A failed exchange reloads `largest`, so the test runs again: with size 300 against 200, a
    // rival's 250 means another try, a rival's 400 ends the loop.
    while (size > largest && !stats.max_size.compare_exchange_weak(largest, size, RELAXED)) {
    }
}

}  // namespace

MsgControl* MsgControl::initialize(const char* site, char* buf, size_t bufsize, MsgBlockPool* pool,
                                   const MsgProtocol* protocol, MsgType_t id) {
    QX_ASSERT(buf != 0 && bufsize > 0);
    QX_ASSERT(protocol != 0);

    MsgDescriptor* const descriptor = protocol->getDescriptor(id);
    if (QX_UNLIKELY(descriptor == nullptr)) {
        throwInvalidId(id, *protocol);
    }

    QX_ASSERT(bufsize >= OFFSET);
    QX_ASSERT(reinterpret_cast<uintptr_t>(buf) % MSG_BLOCK_ALIGNMENT == 0);
    auto* const control = ::new (buf) MsgControl(site, buf, buf + OFFSET, bufsize - OFFSET, descriptor, pool);
    // The object must be the block's first allocation, because getMessage() looks for it at
    // exactly OFFSET.
    descriptor->construct(control->_alloc.allocate(descriptor->size()), control->_alloc);
    return control;
}

// The allocator takes an int, so a larger size is capped at INT_MAX. The null test on `desc` is
// needed here because initializers run before the asserts.
MsgControl::MsgControl(const char* site, char* buffer, char* msgbuf, size_t size, MsgDescriptor* desc,
                       MsgBlockPool* pool)
    : _alloc(msgbuf, static_cast<int>(std::min<size_t>(size, INT_MAX)), site,
             desc != nullptr ? desc->name() : ""),
      _descriptor(desc),
      _buffer(buffer),
      _pool(pool) {
    QX_ASSERT(_buffer != 0);
    QX_ASSERT(_descriptor != 0);
    _protocol = desc->protocol();
    QX_ASSERT(_protocol != 0);
    QX_ASSERT(msgbuf != 0 && size > 0);
    _id = desc->id();
    _index = desc->index();
}

void MsgControl::finalize(bool /*dumpStats*/) {
    QX_ASSERT(_buffer != 0 && _descriptor != 0);
    // Needs `_descriptor`, so it comes before the pointers are cleared; the id and index stay
    // readable afterwards.
    record(_descriptor->getStats(), _alloc);
    _descriptor->nodestroy();

    _buffer = nullptr;
    _pool = nullptr;
    _protocol = nullptr;
    _descriptor = nullptr;
}

size_t MsgControl::getRemainingBytes() const {
    // The allocator's size may pass its maximum; without the min, the unsigned subtraction would
    // wrap to a huge number.
    return _alloc.max_size() - std::min(_alloc.size(), _alloc.max_size());
}

int MsgControl::acquireReader() {
    ++_readers;
    return _writers > 0 ? reportConflict("reader") : 0;
}

int MsgControl::acquireWriter() {
    ++_writers;
    // The count already includes this writer, so only a value above 1 means another one.
    return _writers > 1 || _readers > 0 ? reportConflict("writer") : 0;
}

int MsgControl::reportConflict(const char* role) const {
    std::cerr << "R/W conflict on acquiring " << role << " (readers = " << _readers
              << ", writers = " << _writers << ") detected for '" << _descriptor->name() << "'." << std::endl;
    return -1;
}

}  // namespace Sorvik
