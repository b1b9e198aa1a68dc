#pragma once

#include <cstddef>

#include "qxapi/Backend/Logging/Logger.h"

namespace Quarrix {

class LogManager;

/// The logger pointers of the source files, which are declared long before there is a manager to bind them.
/// Any thread may call any operation, from static initialisers on.
class LateInit {
public:
    static constexpr size_t MAX_COMPS = 512;

    struct Holder {
        LoggerPtr* loggerRef;
        const char* name;
        LogLevel::Type level;
    };

    LateInit() = delete;

    /// Binds the pointer at once if there is a manager. Does nothing when the table is full.
    static void add(const Holder& holder);

    /// Binds every pointer to its logger in `manager`.
    static void initialize(LogManager& manager);

    /// Clears every pointer.
    static void finalize();
};

}  // namespace Quarrix
