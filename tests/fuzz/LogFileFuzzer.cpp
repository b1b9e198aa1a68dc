// Input: the contents of a log file.

#include <sanitizer/asan_interface.h>
#include <unistd.h>

#include <string>

#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/Backend/Messaging/QXMessaging/LogPreamble.h"
#include "qxapi/Backend/Sorvik/MsgIterator.h"
#include "tests/support/LogInMemory.h"
#include "tests/support/Messaging.h"

namespace Sorvik {
namespace {

/// The rest of a mapping's last page is readable, so the sanitizer has to be told that it is out of bounds.
class ForbiddenTail {
public:
    explicit ForbiddenTail(const MsgLogFile& file)
        : _tail(file.end()), _size(-file.length() % static_cast<size_t>(::getpagesize())) {
        ASAN_POISON_MEMORY_REGION(_tail, _size);
    }
    ~ForbiddenTail() { ASAN_UNPOISON_MEMORY_REGION(_tail, _size); }

private:
    const char* _tail;
    size_t _size;
};

void decodeRecord(const MsgLogFile& file, MsgIterator& record) {
    if (record.done()) {
        return;
    }
    QX_ASSERT(record.getCurrent() >= file.begin());
    QX_ASSERT(record.getCurrent() + record.getHead().recordSize() <= file.end());

    // Small, so that short inputs exhaust it too.
    alignas(MSG_BLOCK_ALIGNMENT) char block[2048];
    if (record.length() <= sizeof block && file.protocol()->getDescriptor(record.id()) != nullptr) {
        MsgControl* const control = record.decode(block, sizeof block);
        control->getDescriptor()->checkbounds(control->getMessage(), block, std::end(block));
        control->finalize(false);
    }
}

void exercise(MsgLogFile& file) {
    MsgIterator record(&file);
    // A run of zeros is a record every two bytes, each with an exception of its own: decode only the first
    // few.
    for (int visited = 0; !record.done(); ++record) {
        if (++visited <= 16) {
            decodeRecord(file, record);
        }
    }

    const int size = static_cast<int>(file.length());
    for (const int pos : {1, size / 2, size - 13, size - 12, size - 11, size}) {
        record.seek(pos);
        decodeRecord(file, record);
        record.seekpos(pos);
        QX_ASSERT(record.done() || record.tell() >= pos);
        decodeRecord(file, record);
    }
    record.seeklast();
    decodeRecord(file, record);

    std::string signature = "unchanged";
    QX_ASSERT(Quarrix::getLogSignature(&file, signature) || signature == "unchanged");
}

}  // namespace
}  // namespace Sorvik

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Testing::MessagingScope messaging;
    const auto file = Testing::openLog({reinterpret_cast<const char*>(data), size});
    const Sorvik::ForbiddenTail tail(*file);
    Sorvik::exercise(*file);
    return 0;
}
