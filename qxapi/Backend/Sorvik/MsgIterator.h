#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <iosfwd>

#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/Backend/LockFree/CacheLine.h"
#include "qxapi/Backend/Sorvik/MsgHead.h"
#include "qxapi/Backend/Sorvik/MsgLogFile.h"

namespace Sorvik {

/// Walks the records of a log file in place:
///
///     for (MsgIterator record(file); !record.done(); ++record) { ... }
///
/// It stands either at a record that lies wholly within the file, or at the end. A last record that a crash
/// cut short is therefore never seen. Stepping trusts each record's length; after damage, seekpos() and
/// seeklast() find a record that looks sound.
///
/// Offsets are 32 bits wide: beyond 2 GiB a file can be walked, but tell() and the comparisons are void.
class MsgIterator {
public:
    /// How far seekpos() and seeklast() search.
    static constexpr size_t MAX_MESSAGE_SIZE = 65536;

    /// Stands at the first record. `file` must stay open for as long as the iterator is used.
    explicit MsgIterator(MsgLogFile* file);
    MsgIterator(const MsgIterator&) = default;
    MsgIterator& operator=(const MsgIterator&) = delete;
    virtual ~MsgIterator() = default;

    bool done() const { return _cur == nullptr; }

    /// Does nothing at the end.
    MsgIterator& operator++() {
        if (!done()) {
            prefetchAhead();
            standAt(_cur + _hdr.recordSize());
        }
        return *this;
    }

    /// The record's offset in the file. It is 0 at the end too, which only done() tells from the beginning.
    int tell() const { return done() ? 0 : static_cast<int>(_cur - _file->begin()); }

    /// Takes the bytes at `pos` for a record; goes to the end if there is none that fits the file.
    void seek(int pos);

    /// Goes to the first plausible record from `pos` on that is followed by a plausible header, or by no
    /// whole header at all; to the end if the search finds none. A header is plausible if the protocol knows
    /// its identifier, and its time lies from an hour before the file's first record to 167 hours after it.
    void seekpos(int pos);

    /// Goes to the last plausible record; to the end if the search finds none.
    void seeklast();

    /// The header of the record, or at the end that of the last one visited; zeros if there was none.
    const MsgHead& getHead() const { return _hdr; }
    uint16_t length() const { return _hdr.length; }
    MsgType_t id() const { return _hdr.id; }
    int64_t nsecs() const { return _hdr.nsecs; }

    /// The time stamp as whole seconds, and the microseconds within that second.
    time_t secs() const { return nsecs() / NANOS_PER_SECOND; }
    suseconds_t usecs() const { return nsecs() % NANOS_PER_SECOND / 1000; }

    /// The first byte of the record's header; null at the end.
    char* getCurrent() const { return _cur; }

    /// MsgLogFile::decode() of the record. Stops the process at the end, and if length() exceeds `maxsize`.
    MsgControl* decode(char* block, size_t maxsize);

    /// Orders by tell(), as -1, 0 or 1: the end equals the first record, so do not end a loop by comparing.
    int compare(const MsgIterator& other) const;
    bool operator==(const MsgIterator& other) const { return compare(other) == 0; }
    bool operator!=(const MsgIterator& other) const { return compare(other) != 0; }

private:
    static constexpr int64_t NANOS_PER_SECOND = 1'000'000'000;

    /// Both ends belong to it.
    struct TimeWindow {
        int64_t earliest;
        int64_t latest;
    };

    size_t bytesFrom(const char* position) const { return static_cast<size_t>(_file->end() - position); }
    bool hasHeadAt(const char* position) const { return bytesFrom(position) >= MsgHead::SIZE; }
    bool hasRecordAt(const char* position) const {
        return hasHeadAt(position) && MsgHead::load(position).recordSize() <= bytesFrom(position);
    }

    void standAt(char* position) {
        if (QX_LIKELY(hasRecordAt(position))) {
            _hdr = MsgHead::load(position);
            _cur = position;
        } else {
            _cur = nullptr;
        }
    }

    /// Each header's place is known only from the one before, so in a file larger than the caches every step
    /// would wait for memory. Asking for a usual record's worth of bytes a page ahead hides most of that.
    void prefetchAhead() const {
        constexpr size_t DISTANCE = 4096;
        constexpr size_t SPAN = 4 * Quarrix::CACHE_LINE_SIZE;
        if (bytesFrom(_cur) >= DISTANCE + SPAN) {
            for (size_t offset = 0; offset < SPAN; offset += Quarrix::CACHE_LINE_SIZE) {
                __builtin_prefetch(_cur + DISTANCE + offset);
            }
        }
    }

    bool contains(int pos) const { return pos >= 0 && static_cast<size_t>(pos) <= _file->length(); }

    TimeWindow getReasonableTimestampBounds() const;
    bool isPlausible(const MsgHead& head, const TimeWindow& window) const;
    bool hasPlausibleRecordAt(const char* position, const TimeWindow& window) const;

    MsgLogFile* _file;
    char* _cur = nullptr;
    MsgHead _hdr{};
};

/// Appends the message in the block `msgbuf` to `os` as one record, stamped by the system's own clock, which
/// TimeUtil's override and offset do not move. If the message is too long for a record, nothing is written
/// and the stream's failbit is set.
void msgWrite(char* msgbuf, std::ostream& os);

}  // namespace Sorvik
