#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/Backend/Common/CallSites.h"
#include "qxapi/Backend/LockFree/AtomicallyPooled.h"
#include "qxapi/Backend/Messaging/QXMessaging/QXProtocolError.h"
#include "qxapi/Backend/Sorvik/MsgControl.h"

/// Message::CREATE_MESSAGE(LogMessage) and Message::COPY_MESSAGE(message) supply the call site.
#define CREATE_MESSAGE(TYP) createMessage(CALLSITE, TYP::ID)
#define COPY_MESSAGE(MSG) copyMessage(CALLSITE, MSG)

namespace Quarrix {

class FastOStream;
class Message;

using ShpMessage = boost::intrusive_ptr<Message>;

/// The block of a pooled message. Its first Sorvik::MsgControl::OFFSET bytes are not the message's to use.
inline constexpr size_t MESSAGE_BUFFER_SIZE = size_t{32} * 1024;

/// One backend message of any type, with all its strings and lists, in a pooled and counted block.
///
/// While the pool has a block to spare, nothing here touches the heap or takes a lock. Any thread may create
/// messages and take or drop references; the contents are not guarded, so fill a message before sharing it.
/// Messages may exist only between MessagingInit::initialize() and finalize().
///
/// A call site `cs` names the caller in the error of a full block. Its text must outlive the message.
class Message final : public AtomicallyPooled<Message> {
public:
    /// Lifts the pool's cap, and empties the pool. MessagingInit calls both.
    static void initialize();
    static void finalize();

    /// An empty message: numbers are zero, strings and lists have no storage.
    /// @throws std::runtime_error if the protocol has no such type.
    static ShpMessage createMessage(const CallSite& cs, Sorvik::MsgType_t type);

    /// The message whose body starts at `buffer`. It reads no more than `length` bytes, and may leave some.
    /// @throws QXProtocolError, after a report on standard error, if the type is unknown, or the body is
    ///         empty, cut short, damaged or too large for a block.
    static ShpMessage decodeMessage(const CallSite& cs, Sorvik::MsgType_t id, const char* buffer,
                                    size_t length);

    /// Writes the body of `msg`, which must not be null.
    /// @return its length.
    /// @throws Sorvik::CodecError if `maxsize` is too small, std::invalid_argument if it is 0.
    static size_t encodeMessage(const ShpMessage& msg, char* buffer, size_t maxsize);

    /// A deep copy of the message object at `payload`, which must be of that type. `sz` is ignored.
    /// @throws as createMessage() does, and std::logic_error if the copy is too large for a block.
    static ShpMessage copyMessage(const CallSite& cs, Sorvik::MsgType_t type, const void* payload, size_t sz);

    /// A deep copy of `msg`; null if that is null.
    static ShpMessage copyMessage(const CallSite& cs, const ShpMessage& msg);

    /// As createMessage(), but with no reference yet.
    Message(const CallSite& cs, Sorvik::MsgType_t type);
    virtual ~Message();

    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    /// A message can have 65,535 references; one more stops the process.
    void addref() {
        if (getcount() == 0) {
            _refcount.data.store(1, std::memory_order_relaxed);
        } else {
            const uint16_t holders = _refcount.data.fetch_add(1, std::memory_order_relaxed);
            QX_ASSERT(holders < UINT16_MAX);
        }
    }

    /// The last one returns the message to the pool.
    void release() {
        // A sole holder has nobody to race with, and saves the locked instruction.
        if (_refcount.data.load(std::memory_order_acquire) == 1 ||
            _refcount.data.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            recycle();
        }
    }

    uint16_t getcount() const { return _refcount.data.load(std::memory_order_relaxed); }
    Sorvik::MsgType_t getMsgType() const { return _msgType; }
    const char* getMsgName() const { return getDescriptor()->name(); }
    Sorvik::MsgControl* getControl() const { return _ctrl; }

    /// The message object, to be cast to the type that getMsgType() identifies.
    void* getPayload() const { return _ctrl->getMessage(); }

    /// Appends "<Name text>"; `pretty` spreads nested records over lines. The form for a standard stream cuts
    /// the text at 256 KiB, and at a NUL within a string.
    void dump(FastOStream& fos, bool pretty) const;
    void dump(std::ostream& os, bool pretty) const;

private:
    Sorvik::MsgDescriptor* getDescriptor() const { return _ctrl->getDescriptor(); }
    void recycle();

    CacheLine<std::atomic<uint16_t>> _refcount;
    Sorvik::MsgType_t _msgType;
    Sorvik::MsgControl* _ctrl;
    alignas(Sorvik::MSG_BLOCK_ALIGNMENT) char _buffer[MESSAGE_BUFFER_SIZE];
};

inline void intrusive_ptr_add_ref(Message* message) {
    message->addref();
}

inline void intrusive_ptr_release(Message* message) {
    message->release();
}

}  // namespace Quarrix
