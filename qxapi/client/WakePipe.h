#pragma once

#include "qxapi/Backend/Common/FileDescriptor.h"

namespace QXAPI {

/// Lets any thread wake the one that waits in poll(). Neither end ever blocks.
class WakePipe {
public:
    WakePipe();

    /// False if the pipe could not be created.
    explicit operator bool() const { return static_cast<bool>(_rpipe); }

    /// Readable from a wake() until the next drain().
    int descriptor() const { return _rpipe.get(); }

    void wake() const;

    /// Look for work after this call and not before it, or a wake() may be lost.
    /// @return false if the pipe is broken.
    bool drain() const;

private:
    Quarrix::FileDescriptor _rpipe;
    Quarrix::FileDescriptor _wpipe;
};

}  // namespace QXAPI
