#include "qxapi/Backend/Sorvik/BufferAllocator.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>

namespace Sorvik {
namespace {

float percent(float part, float whole) {
    return whole > 0 ? part / whole * 100 : 0;
}

const char* orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

void BufferAllocator::refuse(size_t num) {
    _nbytes_refused += std::min(num, SIZE_MAX - size());
    throw std::out_of_range(std::string("BufferAllocator: exhausted memory block. (MsgName=") +
                            orEmpty(_name) + ", Site=" + orEmpty(_site) + ")");
}

void BufferAllocator::dump(std::ostream& oss) const {
    const std::string rule(69, '-');
    const auto allocated = static_cast<float>(size());
    const float fragmented = percent(static_cast<float>(unused_size()), allocated);
    const float used = percent(allocated, static_cast<float>(max_size()));

    oss << ',' << rule << std::endl;
    oss << "  BufferAllocator: " << static_cast<const void*>(this) << std::endl;
    oss << "      Max size:            " << max_size() << std::endl;
    oss << "      Nb. allocated:       " << size() << std::endl;
    oss << "      Nb. deallocated:     " << unused_size() << std::endl;
    oss << "      % fragmented:        " << fragmented << '%' << std::endl;
    oss << "      % total buffer used: " << used << '%' << std::endl;
    oss << '`' << rule << std::endl;
}

}  // namespace Sorvik
