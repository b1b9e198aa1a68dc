#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "qxapi/Backend/Common/FileDescriptor.h"

namespace Quarrix {

/// A whole file, mapped for reading and writing.
///
/// File errors are not thrown: data() is null or an operation returns false, and getLastError() says why. One
/// thread at a time may use it; access to the memory by other processes is the caller's to arrange.
class MappedFile {
public:
    /// Maps `filename`, which must have at least `filesize` bytes. If it is missing or empty, it is first
    /// made into `filesize` zero bytes.
    /// @param lockInMemory keeps the pages from being swapped out.
    /// @param privateMode keeps changes out of the file.
    /// @param exitIfMissing makes a missing or empty file an error. The process goes on, whatever the text
    /// says.
    MappedFile(const std::string& filename, size_t filesize, bool lockInMemory, bool privateMode,
               bool exitIfMissing);
    ~MappedFile();

    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    char* data() const { return _data; }
    const std::string& getFilename() const { return _filename; }
    off_t getSize() const { return _size; }
    bool createdFile() const { return _created; }

    /// Changes the length of the file and of the mapping, which may move.
    /// After a failure no data is lost, and data() and getSize() still describe memory that can be used.
    bool resize(size_t newsize);

    /// Writes the changes to the disk and waits for it.
    bool persist();

    /// Hands out the text of the latest error, which ends in a newline, once. The texts keep their
    /// established wording, slips such as "could not be open" and "mappinged" included, since hosts may look
    /// for them.
    /// @return false, leaving `errorOut` alone, if none is waiting.
    bool getLastError(std::string& errorOut);

private:
    bool inspect(bool exitIfMissing);
    bool open();
    bool stretch();
    bool map(int flags);
    bool truncate(size_t newsize);
    bool remap(size_t newsize);

    /// Each records an error and returns false; the second puts the quoted file name after `text`.
    bool fail(const std::string& text);
    bool failOnFile(const char* text);

    FileDescriptor _fd;
    off_t _size;
    char* _data = nullptr;
    std::string _filename;
    bool _created = false;
    std::string _error;  // empty while none is waiting
};

}  // namespace Quarrix
