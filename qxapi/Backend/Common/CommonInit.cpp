#include "qxapi/Backend/Common/CommonInit.h"

#include <cstdlib>
#include <ctime>

#include "qxapi/Backend/Common/CallSites.h"
#include "qxapi/Backend/Common/Stats.h"
#include "qxapi/Backend/Common/ThreadRegistry.h"

namespace Quarrix {

int CommonInit::_initialized = 0;

void CommonInit::initialize() {
    if (_initialized++ != 0) {
        return;
    }
    ::setenv("TZ", "Universal", 1);
    // localtime_r() reads TZ only once, and the host may have called it already.
    ::tzset();

    ThreadRegistry::initialize();
    CallSiteTracker::initialize();
    StatsMgr::initialize();
    StatsMgr::instance()->calibrate();
}

void CommonInit::finalize() {
    if (_initialized == 0 || --_initialized != 0) {
        return;
    }
    StatsMgr::finalize();
    CallSiteTracker::finalize();
    ThreadRegistry::finalize();
}

}  // namespace Quarrix
