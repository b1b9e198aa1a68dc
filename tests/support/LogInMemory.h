#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/Backend/Common/FileDescriptor.h"
#include "qxapi/Backend/Sorvik/MsgLogFile.h"
#include "qxapi/generated/QXProtocol/QXProtocol.h"

namespace Testing {

/// The bytes of one log record, put together without the library's help.
inline std::string logRecord(Sorvik::MsgType_t id, int64_t nsecs, std::string_view body) {
    std::string bytes;
    const auto append = [&bytes](uint64_t value, int width) {
        for (int i = 0; i < width; ++i) {
            bytes += static_cast<char>(value >> (8 * i));
        }
    };
    append(body.size() + 10, 2);
    append(id, 2);
    append(static_cast<uint64_t>(nsecs), 8);
    return bytes.append(body);
}

/// A log file that is on no disk. What is never written takes no memory, and reads as zeros.
class LogInMemory {
public:
    explicit LogInMemory(std::string_view contents = {}) : _fd(::memfd_create("log", MFD_CLOEXEC)) {
        write(0, contents);
    }

    void write(size_t offset, std::string_view bytes) const {
        const ssize_t written = ::pwrite(_fd.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
        QX_ASSERT(written == static_cast<ssize_t>(bytes.size()));
    }

    /// Messaging must have been started. The result may outlive this object.
    std::unique_ptr<Sorvik::MsgLogFile> open() const {
        const std::string path = "/proc/self/fd/" + std::to_string(_fd.get());
        std::unique_ptr<Sorvik::MsgLogFile> file(Sorvik::MsgLogFile::open(path.c_str(), Quarrix::__protocol));
        QX_ASSERT(file != nullptr);
        return file;
    }

private:
    Quarrix::FileDescriptor _fd;
};

inline std::unique_ptr<Sorvik::MsgLogFile> openLog(std::string_view contents) {
    return LogInMemory(contents).open();
}

}  // namespace Testing
