#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "qxapi/Backend/LockFree/CacheLine.h"
#include "qxapi/Backend/Sorvik/BufferAllocator.h"
#include "qxapi/Backend/Sorvik/MsgProtocol.h"

namespace Sorvik {

class FastCodec;

/// What a message block must be aligned to, and the most that a message type may ask for.
inline constexpr size_t MSG_BLOCK_ALIGNMENT = alignof(int64_t);

/// The use of memory by the finished blocks of one message type. Any thread may read it at any time.
/// The counters without a comment are free for the descriptor's owner: the library leaves them at zero.
struct MsgStats {
    using Counter = std::atomic<uint64_t>;

    Counter nconstruct{0};
    Counter ndestroy{0};
    Counter ncopy{0};
    Counter nwrite{0};
    Counter nread{0};
    Counter nalloc{0};    ///< Bytes allocated, over all blocks.
    Counter ndealloc{0};  ///< Those of them that were outgrown or given back.
    Counter max_size{0};  ///< The most bytes that one block allocated.
    Counter nundress{0};
};

/// Handles the messages of one type for code that knows only their identifier.
///
/// Every `buffer`, `dst` and `src` is a message that construct() of this very descriptor built; that is not
/// checked. The errors of the message's own operations pass through. All threads share a descriptor.
class MsgDescriptor {
public:
    virtual ~MsgDescriptor() = default;

    MsgDescriptor(const MsgDescriptor&) = delete;
    MsgDescriptor& operator=(const MsgDescriptor&) = delete;

    MsgProtocol* protocol() const { return _protocol; }

    /// A pointer that the descriptor's owner may attach to the type. The library never looks at it.
    void* getTypeObject() const { return _typeObject; }
    void setTypeObject(void* typeObject) { _typeObject = typeObject; }

    virtual const char* name() const = 0;
    virtual MsgType_t id() const = 0;

    /// The type's place in its protocol's catalogue.
    virtual short index() const = 0;

    /// The size of the message object in memory, without what its strings and lists hold.
    virtual size_t size() const = 0;

    /// Builds an empty message in size() bytes, with `alloc` behind its strings and lists. Does nothing for a
    /// null `buffer`.
    virtual void construct(void* buffer, BufferAllocator& alloc) = 0;

    virtual void destroy(void* buffer) = 0;

    /// Called in place of destroy() when a message goes with its whole block.
    virtual void nodestroy() = 0;

    virtual void write(const void* buffer, FastCodec& codec) const = 0;
    virtual void read(void* buffer, FastCodec& codec) const = 0;

    /// Makes `dst` equal to `src`, with storage from its own block alone.
    /// @throws std::out_of_range or std::length_error if that block is too small; `dst` is then half copied.
    virtual void copy(void* dst, const void* src) const = 0;

    /// Stops the process if the message, or anything that it owns, lies outside the range.
    virtual void checkbounds(void* buffer, const void* begin, const void* end) const = 0;

    virtual MsgStats& getStats() = 0;

protected:
    explicit MsgDescriptor(MsgProtocol* protocol) : _protocol(protocol) {}

    MsgProtocol* _protocol;
    void* _typeObject = nullptr;
};

/// The descriptor of the message type T.
template <typename T>
class MsgDescriptorT final : public MsgDescriptor {
    static_assert(alignof(T) <= MSG_BLOCK_ALIGNMENT);
    static_assert(T::INDEX >= 0);

public:
    /// `name` is not copied. It and `protocol` must outlive the descriptor.
    MsgDescriptorT(const char* name, MsgProtocol* protocol) : MsgDescriptor(protocol), _name(name) {}

    const char* name() const override { return _name; }
    MsgType_t id() const override { return MsgType_t{T::ID}; }
    short index() const override { return short{T::INDEX}; }
    size_t size() const override { return sizeof(T); }

    void construct(void* buffer, BufferAllocator& alloc) override {
        if (buffer != nullptr) {
            ::new (buffer) T(alloc);
        }
    }
    void destroy(void* buffer) override { message(buffer).~T(); }
    void nodestroy() override {}

    void write(const void* buffer, FastCodec& codec) const override { message(buffer).write(codec); }
    void read(void* buffer, FastCodec& codec) const override { message(buffer).read(codec); }
    void copy(void* dst, const void* src) const override { message(dst) = message(src); }

    void checkbounds(void* buffer, const void* begin, const void* end) const override {
        message(buffer).checkbounds(begin, end);
    }

    MsgStats& getStats() override { return _stats; }

private:
    static T& message(void* buffer) { return *static_cast<T*>(buffer); }
    static const T& message(const void* buffer) { return *static_cast<const T*>(buffer); }

    const char* _name;
    // Written by every thread, so kept off the line that they all read.
    alignas(Quarrix::CACHE_LINE_SIZE) MsgStats _stats;
};

}  // namespace Sorvik
