#pragma once

#include <cstddef>
#include <string>

#include "qxapi/Backend/Common/FileDescriptor.h"
#include "qxapi/Backend/Sorvik/MsgControl.h"
#include "qxapi/Backend/Sorvik/MsgHead.h"
#include "qxapi/Backend/Sorvik/MsgProtocol.h"

namespace Sorvik {

/// A binary log, mapped for reading: records of a MsgHead and a body, back to back. MsgIterator walks them.
///
/// The file may grow while it is open, though the new records are not seen. It must not shrink: reading a
/// mapping that has lost its file raises SIGBUS. One thread at a time may use the object and its iterators.
class MsgLogFile {
public:
    /// `proto` decodes the records, and must outlive the file. An empty file opens like any other.
    /// @return a file for the caller to delete, or null if it cannot be opened or mapped.
    static MsgLogFile* open(const char* filename, MsgProtocol* proto);

    virtual ~MsgLogFile();

    MsgLogFile(const MsgLogFile&) = delete;
    MsgLogFile& operator=(const MsgLogFile&) = delete;

    /// Ends the life of every iterator on the file. Decoded messages are copies, and stay valid.
    void close();

    bool is_open() const { return static_cast<bool>(_mmfd); }

    /// The contents, which must not be written to. Null only when the file is closed.
    char* begin() const { return _begin; }
    char* end() const { return _end; }
    size_t length() const { return _mmsize; }

    const std::string& getFilename() const { return _filename; }
    MsgProtocol* getProtocol() const { return _protocol; }
    MsgProtocol* protocol() const { return _protocol; }

    /// Builds, in `block`, the message of the whole record at `encoded`, whose header is `hdr`. The block is
    /// as MsgControl::initialize() wants it, and the caller finishes it.
    ///
    /// A body that is damaged, or too large for the block, is only reported on standard error: the message
    /// then holds the members that came before the fault.
    /// @throws what MsgControl::initialize() throws, as for an unknown identifier.
    MsgControl* decode(char* block, size_t maxsize, const MsgHead& hdr, char* encoded) const;

private:
    MsgLogFile(const char* filename, MsgProtocol* proto);

    bool map();

    void* _mmap = nullptr;
    Quarrix::FileDescriptor _mmfd;
    size_t _mmsize = 0;
    char* _begin = nullptr;
    char* _end = nullptr;
    std::string _filename;
    MsgProtocol* _protocol = nullptr;
};

}  // namespace Sorvik
