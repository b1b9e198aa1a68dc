#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "qxapi/Backend/Logging/LogFile.h"
#include "qxapi/Backend/Messaging/QXMessaging/Message.h"
#include "qxapi/Backend/Sorvik/MsgHead.h"

namespace Quarrix {

/// The binary log, in files that end in ".dat" and that Sorvik::MsgLogFile reads.
///
/// A file is framed backend messages, back to back: a VersionMessage and a ProtocolDefinitionMessage (the
/// preamble), the records, and an empty ProtocolDefinitionMessage (the postscript). With a sync size,
/// PadMessages make a record begin at each multiple of it, save those that fall within the preamble or within
/// a record too long for one interval.
///
/// No existing file is ever touched: if its name is taken, a new file takes that of the next free second.
/// A file that cannot be opened or written is reported through the logger "BinaryLog", and records are then
/// lost until the next roll. MessagingInit must be up for as long as a file is open.
class BinaryLog : public LogFile {
public:
    static constexpr size_t MAXBUF_BINARY = Sorvik::MsgHead::SIZE + Sorvik::MsgHead::MAX_BODY_SIZE;
    using RecordBuffer = std::array<char, MAXBUF_BINARY>;

    /// Makes `msg` a record with the time `time`.
    /// @return the record's size.
    /// @throws Sorvik::CodecError if the message is too long for a record.
    static size_t frame(const ShpMessage& msg, Timestamp_t time, RecordBuffer& record);

    ~BinaryLog() override;

    /// Ends the file that is open, if any, and opens the first. `maxFileSize` is in KiB, `syncSize` in bytes.
    /// @return true, even if the file cannot be opened.
    bool configure(const std::string& basename, unsigned long maxFileSize, unsigned long syncSize,
                   bool rollover, bool enable, bool preamble);

    /// Writes one whole record, after the roll and the padding that it calls for. Does nothing while
    /// disabled.
    void write(const char* data, unsigned long size);

    /// Both write to the current file as it is, enabled or not. The message is stamped with the current time.
    void writeMessage(const ShpMessage& msg);
    void writeNoRoll(const char* data, unsigned long size);

    /// Ends the file, opens the next and tells the handlers.
    void roll();

    /// Ends the file and disables the log.
    void close();

    /// Closes and deletes the current file.
    void remove();
    static void remove(const std::string& name);

    /// The nanoseconds of the slowest write since the last call.
    Timestamp_t takeMaxWriteTime() { return std::exchange(_maxWriteTime, 0); }

private:
    void openFile();
    bool createFile();
    void closeFile();
    void writePreamble();
    void writePostscript();

    /// Pads up to the next mark if a record of `size` bytes would leave no room to do so later.
    void synchronize(size_t size);
    void pad();

    [[gnu::cold]] void reportOpenFailure() const;
    [[gnu::cold]] void reportWriteFailure() const;

    size_t _syncSize = 0;
    size_t _nextSyncSize = 0;
    bool _preamble = false;
    Timestamp_t _maxWriteTime = 0;

    // When the latest file was opened, and the time in its name, which is later if names were taken.
    Timestamp_t _openTime = 0;
    Timestamp_t _nameTime = 0;
};

}  // namespace Quarrix
