#include "qxapi/Backend/Common/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace Quarrix {

MappedFile::MappedFile(const std::string& filename, size_t filesize, bool lockInMemory, bool privateMode,
                       bool exitIfMissing)
    : _size(static_cast<off_t>(filesize)), _filename(filename) {
    if (inspect(exitIfMissing) && open() && (!_created || stretch())) {
        map((privateMode ? MAP_PRIVATE : MAP_SHARED) | (lockInMemory ? MAP_LOCKED : 0));
    }
}

MappedFile::~MappedFile() {
    if (_data != nullptr) {
        ::munmap(_data, static_cast<size_t>(_size));
    }
}

bool MappedFile::resize(size_t newsize) {
    // In either order the mapping never reaches beyond the end of the file, where a touch raises SIGBUS.
    const bool shrinks = _data != nullptr && newsize < static_cast<size_t>(_size);
    return shrinks ? remap(newsize) && truncate(newsize) : truncate(newsize) && remap(newsize);
}

bool MappedFile::persist() {
    return (_data != nullptr && ::msync(_data, static_cast<size_t>(_size), MS_SYNC | MS_INVALIDATE) == 0) ||
           failOnFile("Error syncing file");
}

bool MappedFile::getLastError(std::string& errorOut) {
    if (_error.empty()) {
        return false;
    }
    errorOut = std::exchange(_error, {});
    return true;
}

bool MappedFile::inspect(bool exitIfMissing) {
    const auto wanted = static_cast<size_t>(_size);
    struct stat status {};
    const bool exists = ::stat(_filename.c_str(), &status) == 0;
    if (exists && static_cast<size_t>(status.st_size) >= wanted) {
        _size = status.st_size;
        return true;
    }
    if (exists && status.st_size > 0) {
        return fail("File " + _filename + " is present and has smaller size than " + std::to_string(wanted));
    }
    if (exitIfMissing) {
        return fail("File " + _filename + (exists ? " was empty. Exiting." : " is missing. Exiting."));
    }
    _created = true;
    return true;
}

bool MappedFile::open() {
    _fd.reset(::open(_filename.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    return _fd || fail("File " + _filename + " could not be open for reading/writing.");
}

bool MappedFile::stretch() {
    if (_size <= 0 || ::lseek(_fd.get(), _size - 1, SEEK_SET) < 0) {
        return failOnFile("Error calling lseek() to stretch the file");
    }
    return ::write(_fd.get(), "", 1) == 1 || failOnFile("Error writing last byte of the file");
}

bool MappedFile::map(int flags) {
    void* address = ::mmap(nullptr, static_cast<size_t>(_size), PROT_READ | PROT_WRITE, flags, _fd.get(), 0);
    if (address == MAP_FAILED) {
        return failOnFile("Error mapping the file");
    }
    _data = static_cast<char*>(address);
    return true;
}

bool MappedFile::truncate(size_t newsize) {
    return (_data != nullptr && ::ftruncate(_fd.get(), static_cast<off_t>(newsize)) == 0) ||
           failOnFile("Error resizing memory mapped file");
}

bool MappedFile::remap(size_t newsize) {
    void* address = ::mremap(_data, static_cast<size_t>(_size), newsize, MREMAP_MAYMOVE);
    if (address == MAP_FAILED) {
        return failOnFile("Error mappinged the resized memory mapped file");
    }
    _data = static_cast<char*>(address);
    _size = static_cast<off_t>(newsize);
    return true;
}

bool MappedFile::fail(const std::string& text) {
    _error = text + '\n';
    return false;
}

bool MappedFile::failOnFile(const char* text) {
    return fail(text + (" '" + _filename + "'."));
}

}  // namespace Quarrix
