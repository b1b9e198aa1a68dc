#include "qxapi/Backend/Sorvik/MsgIterator.h"

#include <algorithm>
#include <chrono>
#include <ostream>

#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/Backend/Common/TimeUtil.h"
#include "qxapi/Backend/Sorvik/FastCodec.h"

namespace Sorvik {
namespace {

using std::chrono::hours;
using std::chrono::nanoseconds;

constexpr int64_t WINDOW_BEFORE = nanoseconds(hours(1)).count();
constexpr int64_t WINDOW_AFTER = nanoseconds(hours(167)).count() - 1;

/// The longest record that the length field can describe.
constexpr size_t MAXBUF_SZ = MsgHead::SIZE + MsgHead::MAX_BODY_SIZE;

}  // namespace

MsgIterator::MsgIterator(MsgLogFile* file) : _file(file) {
    QX_ASSERT(_file != 0);
    QX_ASSERT(_file->end());
    standAt(_file->begin());
}

void MsgIterator::seek(int pos) {
    _cur = nullptr;
    if (contains(pos)) {
        standAt(_file->begin() + pos);
    }
}

void MsgIterator::seekpos(int pos) {
    _cur = nullptr;
    if (!contains(pos) || !hasHeadAt(_file->begin())) {
        return;
    }
    const TimeWindow window = getReasonableTimestampBounds();
    const auto first = static_cast<size_t>(pos);
    const size_t limit = std::min(first + MAX_MESSAGE_SIZE, _file->length() - MsgHead::SIZE);

    for (size_t offset = first; offset < limit; ++offset) {
        char* const candidate = _file->begin() + offset;
        if (!hasPlausibleRecordAt(candidate, window)) {
            continue;
        }
        const char* const next = candidate + MsgHead::load(candidate).recordSize();
        if (!hasHeadAt(next) || isPlausible(MsgHead::load(next), window)) {
            standAt(candidate);
            return;
        }
    }
}

void MsgIterator::seeklast() {
    _cur = nullptr;
    if (!hasHeadAt(_file->begin())) {
        return;
    }
    const TimeWindow window = getReasonableTimestampBounds();
    const size_t reach = std::min(_file->length(), MAX_MESSAGE_SIZE);

    for (size_t distance = MsgHead::SIZE; distance <= reach; ++distance) {
        char* const candidate = _file->end() - distance;
        if (hasPlausibleRecordAt(candidate, window)) {
            standAt(candidate);
            return;
        }
    }
}

MsgControl* MsgIterator::decode(char* block, size_t maxsize) {
    QX_ASSERT(_cur != 0);
    QX_ASSERT(_hdr.length <= maxsize);
    return _file->decode(block, maxsize, _hdr, _cur);
}

int MsgIterator::compare(const MsgIterator& other) const {
    if (tell() == other.tell()) {
        return 0;
    }
    return tell() < other.tell() ? -1 : 1;
}

MsgIterator::TimeWindow MsgIterator::getReasonableTimestampBounds() const {
    const int64_t first = MsgHead::load(_file->begin()).nsecs;
    return {std::max(first, INT64_MIN + WINDOW_BEFORE) - WINDOW_BEFORE,
            std::min(first, INT64_MAX - WINDOW_AFTER) + WINDOW_AFTER};
}

bool MsgIterator::isPlausible(const MsgHead& head, const TimeWindow& window) const {
    return head.nsecs >= window.earliest && head.nsecs <= window.latest &&
           _file->protocol()->getDescriptor(head.id) != nullptr;
}

bool MsgIterator::hasPlausibleRecordAt(const char* position, const TimeWindow& window) const {
    // Identifier 0 is a real one, so only its length gives a run of zeros away.
    return hasRecordAt(position) && MsgHead::load(position).length >= MsgHead::MIN_LENGTH &&
           isPlausible(MsgHead::load(position), window);
}

void msgWrite(char* msgbuf, std::ostream& os) {
    const MsgControl* const control = MsgControl::get(msgbuf);

    char record[MAXBUF_SZ];
    FastCodec codec(record + MsgHead::SIZE, std::end(record));
    try {
        control->write(codec);
    } catch (const CodecError&) {
        os.setstate(std::ios::failbit);
        return;
    }

    const int64_t now = Quarrix::TimeUtil::readClock(CLOCK_REALTIME);
    const MsgHead head = MsgHead::forBody(codec.size(), control->getId(), now);
    head.store(record);
    os.write(record, static_cast<std::streamsize>(head.recordSize()));
}

}  // namespace Sorvik
