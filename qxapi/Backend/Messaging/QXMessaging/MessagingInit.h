#pragma once

namespace Quarrix {

/// Starts and stops the backend protocol and the message pool. The calls nest: the first initialize() and
/// the finalize() that matches it do the work. One thread at a time may call.
///
/// Nothing is torn down at exit, so a process may end without finalize() while its threads use messages.
class MessagingInit {
public:
    MessagingInit() = delete;

    static void initialize();

    /// Every message must have been released before the last one. With no initialize() left to match, it
    /// does nothing.
    static void finalize();

private:
    static int _initialized;
};

}  // namespace Quarrix
