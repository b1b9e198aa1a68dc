#pragma once

namespace Quarrix {

/// Starts and stops the logging service. The calls are counted: the first initialize() and the finalize()
/// that matches it are the ones that act, and neither may run beside the other. MessagingInit must be up from
/// before the one until after the other.
class LoggingInit {
public:
    LoggingInit() = delete;

    /// Creates the LogManager, with the caller as its main thread, and binds the declared loggers. They stay
    /// disabled until LogManager::configure().
    static void initialize();

    /// Writes every line logged so far, ends the files and destroys the LogManager. Any thread but the writer
    /// may call it, while no other is logging; to log afterwards is harmless. A call too many does nothing.
    static void finalize();

private:
    static int _initialized;
};

}  // namespace Quarrix
