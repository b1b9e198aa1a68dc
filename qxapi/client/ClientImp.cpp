#include "qxapi/client/ClientImp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "qxapi/Backend/Common/TimeUtil.h"
#include "qxapi/Backend/Common/Util.h"
#include "qxapi/Backend/Logging/LogManager.h"

QX_LOG_DECLARE_LOGGER("API");

namespace QXAPI {
namespace {

using Quarrix::TimeUtil;

constexpr Timestamp_t PROBE_INTERVAL = 400 * TimeUtil::ONE_MSEC;
constexpr Timestamp_t SILENCE_LIMIT = 5 * TimeUtil::ONE_SEC;

/// Only trying tells: permissions mean little to root, and a text log that cannot be opened ends the process.
bool canCreateFilesIn(const std::string& directory) {
    std::string name = directory + "/.QXAPI.XXXXXX";
    const Quarrix::FileDescriptor trial(directory.empty() ? -1 : ::mkostemp(name.data(), O_CLOEXEC));
    if (trial) {
        ::unlink(name.c_str());
    }
    return static_cast<bool>(trial);
}

}  // namespace

ClientImp::ClientImp(QXClient* parent, const char* user, const char* password, const char* host1, int port1,
                     const char* host2, int port2)
    : _parent(parent),
      _username(orEmpty(user)),
      _password(orEmpty(password)),
      _servers{{orEmpty(host1), port1}} {
    if (host2 != nullptr) {
        _servers.push_back({host2, port2});
    }
    if (!_wakePipe) {
        QX_LOG_ERROR("Error creating notification pipe.");
        throw std::runtime_error("Error creating notification pipe.");
    }
    setUseHeartbeat(true);
}

ClientImp::Result ClientImp::setlog(const char* directory, bool enable) {
    if (directory == nullptr) {
        return APIResult::NOT_IMPLEMENTED;
    }
    if (!canCreateFilesIn(directory)) {
        return APIResult::COULD_NOT_OPEN;
    }
    Quarrix::LogManager* const manager = Quarrix::LogManager::instance();
    if (manager == nullptr) {
        return APIResult::NOT_RUNNING;
    }

    constexpr unsigned MAX_FILE_KIB = 1024 * 1024 * 1024;
    manager->configure(directory, "QXAPI", MAX_FILE_KIB, /*syncSize=*/0, /*brollover=*/false,
                       /*benable=*/true, MAX_FILE_KIB, /*arollover=*/false, /*aenable=*/enable,
                       /*syslogEnable=*/true,
                       /*maxBufferedEntries=*/128, /*flushTimeout=*/TimeUtil::ONE_MSEC, /*profile=*/"");
    manager->setLogLevel(Quarrix::LogLevel::LOGDEBUG);
    return APIResult::OK;
}

void ClientImp::setUseHeartbeat(boolean use) {
    _useHeartbeat = use;
    _sleepTime = use ? PROBE_INTERVAL : 0;
    _timeoutTime = use ? SILENCE_LIMIT : 0;
}

void ClientImp::setDebug(boolean debug) {
    if (Quarrix::Util::isDeveloper()) {
        _debugMessages = debug;
    }
}

void ClientImp::setStickySubscriptions(boolean sticky, boolean clearSubscriptionsOnStop) {
    _stickySubscriptions = sticky;
    _clearSubscriptionsOnStop = clearSubscriptionsOnStop;
}

void ClientImp::get(int& fd1, int& fd2) {
    const std::lock_guard lock(_recvlock);
    fd1 = _connection.rsock();
    fd2 = _wakePipe.descriptor();
}

}  // namespace QXAPI
