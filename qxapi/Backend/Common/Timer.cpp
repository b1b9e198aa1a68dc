#include "qxapi/Backend/Common/Timer.h"

namespace Quarrix {

Timestamp_t Timer::getres(clockid_t clock) {
    timespec resolution{};
    return ::clock_getres(clock, &resolution) == 0 ? TimeUtil::convertFrom(resolution) : -1;
}

Timestamp_t Timer::gettimeofday() {
    timeval reading{};
    ::gettimeofday(&reading, nullptr);
    return TimeUtil::convertFrom(reading);
}

bool Timer::sleep(Timestamp_t nanos) {
    timespec span{};
    TimeUtil::convertTo(nanos, span);
    return ::nanosleep(&span, nullptr) == 0;
}

}  // namespace Quarrix
