#include "qxapi/Backend/LockFree/AtomicFreeList.h"

#include "qxapi/Backend/Common/FastOStream.h"

namespace Quarrix {

void reportFreeListSize(const std::type_info& type, size_t nbLive, size_t threshold,
                        void (*callback)(const char*)) {
    StaticOStream<2048> text;
    text << "Error in free-list " << type.name() << ": nb. of live objects exceeds thresdhold (" << nbLive
         << " > " << threshold << ')';
    callback(text.ends());
}

}  // namespace Quarrix
