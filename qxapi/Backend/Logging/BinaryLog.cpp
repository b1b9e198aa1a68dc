/*
 * Writes framed messages to a chain of files and pads them so that records start at sync marks.
 * write() decides first on a roll, then on padding, and then appends. openFile() and closeFile()
 * put the preamble and the postscript around the records. These and the padding go through
 * writeMessage(), which skips the roll and sync checks, since they would otherwise set each other
 * off again.
 */
#include "qxapi/Backend/Logging/BinaryLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <exception>
#include <iostream>

#include "qxapi/Backend/Logging/LogMacros.h"
#include "qxapi/Backend/Messaging/QXMessaging/LogPreamble.h"
#include "qxapi/Backend/Sorvik/MsgControl.h"
#include "qxapi/generated/QXProtocol/PadMessage.h"
#include "qxapi/generated/QXProtocol/ProtocolDefinitionMessage.h"

QX_LOG_DECLARE_LOGGER("BinaryLog");

namespace Quarrix {
namespace {

using Sorvik::MsgHead;

/// The sizes of a padding record: without characters, and with as many as a message block holds.
constexpr size_t MIN_PAD_SIZE = MsgHead::SIZE + sizeof(uint16_t);
constexpr size_t MAX_PAD_SIZE =
    MIN_PAD_SIZE + MESSAGE_BUFFER_SIZE - Sorvik::MsgControl::OFFSET - sizeof(PadMessage) - 1;

// `size` counts the whole record and must be at least MIN_PAD_SIZE, or the subtraction wraps round
// to a huge length.
ShpMessage padRecord(size_t size) {
    ShpMessage msg = Message::CREATE_MESSAGE(PadMessage);
    static_cast<PadMessage*>(msg->getPayload())->padding = std::string(size - MIN_PAD_SIZE, 'x');
    return msg;
}

void reportLostRecord() {
    std::cerr << "Failed to write to the log file \n";
}

}  // namespace

size_t BinaryLog::frame(const ShpMessage& msg, Timestamp_t time, RecordBuffer& record) {
    // The body is encoded first, behind room left for the head, because the head is made from the
    // body's size.
    const size_t bodySize =
        Message::encodeMessage(msg, record.data() + MsgHead::SIZE, MsgHead::MAX_BODY_SIZE);
    MsgHead::forBody(bodySize, msg->getMsgType(), time).store(record.data());
    return MsgHead::SIZE + bodySize;
}

BinaryLog::~BinaryLog() {
    closeFile();
}

bool BinaryLog::configure(const std::string& basename, unsigned long maxFileSize, unsigned long syncSize,
                          bool rollover, bool enable, bool preamble) {
    closeFile();
    if (basename != _basename) {
        _nameTime = 0;
    }
    setUp(basename, maxFileSize, rollover, enable);
    _syncSize = syncSize;
    _preamble = preamble;
    openFile();
    return true;
}

void BinaryLog::write(const char* data, unsigned long size) {
    if (!_enable) {
        return;
    }
    try {
        // The roll comes first, as it starts a new file and resets the mark that synchronize()
        // measures against.
        if (needsRoll(size)) {
            roll();
        }
        if (_syncSize != 0) {
            synchronize(size);
        }
        writeNoRoll(data, size);
    } catch (const std::exception&) {
        reportLostRecord();
    }
}

void BinaryLog::writeMessage(const ShpMessage& msg) {
    RecordBuffer record;
    writeNoRoll(record.data(), frame(msg, TimeUtil::now(), record));
}

void BinaryLog::writeNoRoll(const char* data, unsigned long size) {
    const Timestamp_t start = TimeUtil::now();
    const bool written = append(data, size);
    _maxWriteTime = std::max(_maxWriteTime, TimeUtil::now() - start);
    if (QX_UNLIKELY(!written)) {
        reportWriteFailure();
    }
}

void BinaryLog::roll() {
    closeFile();
    openFile();
    announceRoll();
}

void BinaryLog::close() {
    closeFile();
    _enable = false;
}

void BinaryLog::remove() {
    // No postscript, since the file is about to be deleted.
    _fd.reset();
    remove(_filename);
}

void BinaryLog::remove(const std::string& name) {
    ::unlink(name.c_str());
}

void BinaryLog::openFile() {
    _nextSyncSize = _syncSize;
    if (!createFile()) {
        reportOpenFailure();
    } else if (_preamble) {
        writePreamble();
    }
}

bool BinaryLog::createFile() {
    const Timestamp_t time = TimeUtil::now();
    const Timestamp_t second = time - time % TimeUtil::ONE_SEC;
    // Names that ran ahead of the clock stay used up even if their files have been moved away meanwhile, or a
    // later file would sort before an earlier one. A clock that was set back is followed.
    Timestamp_t nameTime = second >= _openTime ? std::max(second, _nameTime + TimeUtil::ONE_SEC) : second;
    // O_EXCL makes a taken name fail with EEXIST, and the next second is tried. If a file opened
    // at second 5 finds 5 and 6 taken, it is named 7; a roll at second 6 then starts from 8.
    while (!open(getLogFilename(_basename, ".dat", nameTime), O_RDWR | O_EXCL, 0744)) {
        if (errno != EEXIST) {
            return false;
        }
        nameTime += TimeUtil::ONE_SEC;
    }
    _openTime = second;
    _nameTime = nameTime;
    return true;
}

void BinaryLog::closeFile() {
    if (!_fd) {
        return;
    }
    try {
        writePostscript();
    } catch (const std::exception&) {
        reportLostRecord();
    }
    _fd.reset();
}

void BinaryLog::writePreamble() {
    writeMessage(getVersionMessage(0));
    writeMessage(getProtocolDefinitionMessage());
}

void BinaryLog::writePostscript() {
    writeMessage(Message::CREATE_MESSAGE(ProtocolDefinitionMessage));
}

void BinaryLog::synchronize(size_t size) {
    // A record may go before the mark only if the smallest padding still fits behind it. Were
    // MIN_PAD_SIZE 30 and _syncSize 1000, a file of 2990 bytes could not be padded to 3000, so the
    // mark becomes 4000. A record of 980 bytes then ends at 3970 and leaves just the 30; one of
    // 981 makes pad() fill up to 4000 first.
    const size_t earliestMark = getCurrentFileSize() + MIN_PAD_SIZE;
    if (_nextSyncSize < earliestMark) {
        _nextSyncSize = (earliestMark + _syncSize - 1) / _syncSize * _syncSize;
    }
    if (earliestMark + size > _nextSyncSize) {
        pad();
    }
}

void BinaryLog::pad() {
    for (size_t gap = _nextSyncSize - getCurrentFileSize(); gap != 0;) {
        // Leaves either nothing or at least MIN_PAD_SIZE. With limits of 30 and 1000, a gap of
        // 1010 is split into 980 and 30, as 1000 would leave 10, too few for a record.
        const size_t size = gap <= MAX_PAD_SIZE ? gap : std::min(MAX_PAD_SIZE, gap - MIN_PAD_SIZE);
        writeMessage(padRecord(size));
        gap -= size;
    }
    _nextSyncSize += _syncSize;
}

void BinaryLog::reportOpenFailure() const {
    StaticOStream<2 * PATH_MAX> report;
    report << "Error: Failed to open log file '" << _filename << "': " << ferror << '\n';
    const char* text = report.ends();
    QX_LOG_CRITICAL(text);
    std::cerr << text << '\n';
}

void BinaryLog::reportWriteFailure() const {
    // Relies on the errno of the failed append(), so nothing that changes it may come in between.
    if (errno == ENOSPC) {
        QX_LOG_CRITICAL("File system is full. Could not write log file '" << _filename << "'. Closing.");
    } else {
        QX_LOG_ERROR("Error writing to log file: '" << _filename << "'.");
    }
}

}  // namespace Quarrix
