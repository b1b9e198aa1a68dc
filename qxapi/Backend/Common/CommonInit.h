#pragma once

namespace Quarrix {

/// Starts and stops the common services. The calls are counted: the first initialize() and the finalize()
/// that matches it are the ones that act. Neither may run beside the other, nor beside a user of the
/// StatsMgr.
class CommonInit {
public:
    CommonInit() = delete;

    /// Makes UTC the time zone of the whole process, by setting TZ, and creates the StatsMgr.
    static void initialize();

    /// Destroys the StatsMgr and forgets all call sites and threads. TZ stays. A call too many does nothing.
    static void finalize();

private:
    static int _initialized;
};

}  // namespace Quarrix
