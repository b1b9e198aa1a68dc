#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include <boost/shared_ptr.hpp>

namespace Quarrix {
class FastOStream;
}

namespace QXAPI {

/// Names a message's type in the header of its frame.
using MsgType_t = uint16_t;

class QXMessage;
using ShpQXMessage = boost::shared_ptr<QXMessage>;

/// The base of every message that travels between the client and the gateway.
/// A message has no lock: once another thread can see it, leave it unchanged.
class QXMessage {
protected:
    QXMessage() = default;
    QXMessage(const QXMessage&) = default;
    QXMessage& operator=(const QXMessage&) = default;
    virtual ~QXMessage() = default;

public:
    /// The `ID` of the message's class.
    virtual MsgType_t getMsgType() const = 0;

    /// Writes the text form, `<Name ( member=value ... )>`, always in the pretty layout: `pretty` has no
    /// effect. The text is built in 256 KiB of stack, and cut there.
    virtual void dump(std::ostream& os, bool pretty) const = 0;

    /// `codec` points to a Sorvik::FastCodec, whose errors pass through. Reading overwrites every member.
    virtual void read(void* codec) = 0;
    virtual void write(void* codec) const = 0;

    /// Writes the bracketed members. `writer` points to a Sorvik::TextWriter<Quarrix::FastOStream>.
    virtual void dump(void* writer) const = 0;

    /// Writes the body of `msg`, without a frame header, into the `max` bytes at `buf`.
    /// @return the size of the body. The bytes behind it, up to `max`, may have been overwritten.
    /// @throws std::runtime_error if the body does not fit, or a string or a list is too long to encode;
    ///         std::invalid_argument if `max` is 0.
    static size_t encodeMessage(const QXMessage& msg, char* buf, size_t max);

    /// A new message of type `id`, read from a body. Bytes behind its last member are ignored.
    /// Safe on any bytes, and on any thread.
    /// @return nothing if `id` is unknown or the bytes are not such a message.
    static ShpQXMessage decodeMessage(MsgType_t id, const char* bytes, size_t length);

    /// Reads a body into `msg`, whose strings and lists keep their storage from one call to the next.
    /// @return false if the bytes are not such a message; `msg` is then partly overwritten.
    static bool decodeInto(QXMessage& msg, const char* bytes, size_t length);
};

/// Both insert the text form.
std::ostream& operator<<(std::ostream& os, const QXMessage& m);
Quarrix::FastOStream& operator<<(Quarrix::FastOStream& os, const QXMessage& m);

}  // namespace QXAPI
