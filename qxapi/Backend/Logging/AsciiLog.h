#pragma once

#include <string>

#include "qxapi/Backend/Logging/LogFile.h"

namespace Quarrix {

/// The text log, in files that end in ".txt". A file whose name exists already is continued.
/// After a write has failed, lines are lost without a word until the next roll.
class AsciiLog : public LogFile {
public:
    /// Ends the file that is open, if any, and opens the first. `maxFileSize` is in KiB.
    /// If the file cannot be opened, THE PROCESS EXITS with status 1.
    /// @return true.
    bool configure(const std::string& basename, unsigned maxFileSize, bool rollover, bool enable);

    /// Writes to one file: the next, if the bytes would fill the current one. Does nothing while disabled.
    void write(const char* data, int size);

    void writeNoRoll(const char* data, int size);

    /// Moves on to a new file and tells the handlers. A failure is reported on standard error.
    void roll();

    /// Ends the file and disables the log.
    void close();

private:
    bool openFile();
};

}  // namespace Quarrix
