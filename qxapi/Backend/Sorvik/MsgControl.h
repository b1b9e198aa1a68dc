#pragma once

#include <cstddef>
#include <iosfwd>

#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/Backend/Sorvik/BufferAllocator.h"
#include "qxapi/Backend/Sorvik/MsgDescriptor.h"
#include "qxapi/Backend/Sorvik/MsgProtocol.h"

namespace Sorvik {

/// An owner's tag for where a block came from. The library only carries the pointer.
struct MsgBlockPool {};

/// The head of a message block: one piece of its owner's memory that holds a whole message.
///
///     | MsgControl | message object | storage of its strings and lists ->      |
///     0            OFFSET                                                bufsize
///
/// A block points into itself, so it is never moved or copied as bytes. One thread at a time may use it.
struct MsgControl {
    static constexpr int OFFSET = 128;

    /// Builds an empty message of type `id` in `buf`, which must be aligned to MSG_BLOCK_ALIGNMENT and longer
    /// than OFFSET, and need not be cleared. `site` names the caller in errors, and is not copied.
    /// @return `buf` itself.
    /// @throws std::runtime_error if the protocol has no such type; `buf` is then untouched.
    /// @throws std::out_of_range if the message object does not fit.
    static MsgControl* initialize(const char* site, char* buf, size_t bufsize, MsgBlockPool* pool,
                                  const MsgProtocol* protocol, MsgType_t id);

    /// The control record alone, over the `size` bytes at `msgbuf`. initialize() adds the message.
    MsgControl(const char* site, char* buffer, char* msgbuf, size_t size, MsgDescriptor* desc,
               MsgBlockPool* pool);

    /// The control record of the block that starts at `buffer`.
    static MsgControl* get(char* buffer) {
        QX_ASSERT(buffer != 0);
        return reinterpret_cast<MsgControl*>(buffer);
    }
    static const MsgControl* get(const char* buffer) { return get(const_cast<char*>(buffer)); }

    /// Adds the block to its type's statistics and leaves its memory free for another initialize(). No
    /// destructor runs. Call it once, while the protocol exists. `dumpStats` has no effect.
    void finalize(bool dumpStats = false);

    /// The message object; null once the block is finished.
    void* getMessage() const { return _buffer != nullptr ? _buffer + OFFSET : nullptr; }

    MsgType_t getId() const { return _id; }
    short getIndex() const { return _index; }
    MsgDescriptor* getDescriptor() const { return _descriptor; }
    MsgProtocol* getProtocol() const { return _protocol; }
    MsgBlockPool* getPool() const { return _pool; }

    void write(FastCodec& codec) const { _descriptor->write(getMessage(), codec); }
    void read(FastCodec& codec) { _descriptor->read(getMessage(), codec); }

    /// Zero once an allocation has been refused.
    size_t getRemainingBytes() const;

    void dumpAlloc(std::ostream& oss) const { _alloc.dump(oss); }

    /// A debugging aid, not a lock. An acquire that overlaps a writer, or a writer's that overlaps a reader,
    /// is reported on standard error and returns -1 in place of 0. It needs its release either way.
    int acquireReader();
    void releaseReader() { --_readers; }
    int acquireWriter();
    void releaseWriter() { --_writers; }

private:
    [[gnu::cold]] int reportConflict(const char* role) const;

    BufferAllocator _alloc;
    MsgProtocol* _protocol;
    MsgDescriptor* _descriptor;
    char* _buffer;
    MsgBlockPool* _pool;
    MsgType_t _id;
    short _index;
    short _readers = 0;
    short _writers = 0;
};

static_assert(sizeof(MsgControl) <= MsgControl::OFFSET);
static_assert(alignof(MsgControl) <= MSG_BLOCK_ALIGNMENT && MsgControl::OFFSET % MSG_BLOCK_ALIGNMENT == 0);

}  // namespace Sorvik
