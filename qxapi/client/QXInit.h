#pragma once

namespace QXAPI {

/// Brings the library up before the first client is created, and down after the last is gone.
/// Call both from one thread. They may be nested: only the outermost pair starts and stops the services.
class QXInit {
public:
    QXInit() = delete;

    /// Also makes UTC the time zone of the whole process, by setting TZ. Logs call this thread "QXAPI".
    static void initialize();

    /// Writes out what has been logged, and ends the log's thread.
    static void finalize();
};

}  // namespace QXAPI
