#include "qxapi/Backend/Sorvik/MsgLogFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <iostream>
#include <memory>

#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/Backend/Sorvik/FastCodec.h"

namespace Sorvik {
namespace {

// Nothing of length zero can be mapped, so an empty file's range lies here.
char emptyContents;

}  // namespace

MsgLogFile* MsgLogFile::open(const char* filename, MsgProtocol* proto) {
    std::unique_ptr<MsgLogFile> file(new MsgLogFile(filename, proto));
    return file->is_open() ? file.release() : nullptr;
}

MsgLogFile::MsgLogFile(const char* filename, MsgProtocol* proto) {
    QX_ASSERT(filename != 0 && proto != 0);
    _filename = filename;
    _protocol = proto;
    _mmfd.reset(::open(filename, O_RDONLY | O_CLOEXEC));
    if (!is_open() || !map()) {
        close();
    }
}

MsgLogFile::~MsgLogFile() {
    close();
}

bool MsgLogFile::map() {
    const off_t size = ::lseek(_mmfd.get(), 0, SEEK_END);
    if (size < 0) {
        return false;
    }
    if (size == 0) {
        _begin = _end = &emptyContents;
        return true;
    }
    void* const mapping = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, _mmfd.get(), 0);
    if (mapping == MAP_FAILED) {
        return false;
    }
    _mmap = mapping;
    _mmsize = static_cast<size_t>(size);
    _begin = static_cast<char*>(mapping);
    _end = _begin + size;
    return true;
}

void MsgLogFile::close() {
    if (_mmap != nullptr) {
        ::munmap(_mmap, _mmsize);
    }
    _mmap = nullptr;
    _mmfd.reset();
    _mmsize = 0;
    _begin = _end = nullptr;
    _protocol = nullptr;
}

MsgControl* MsgLogFile::decode(char* block, size_t maxsize, const MsgHead& hdr, char* encoded) const {
    QX_ASSERT(block != 0 && maxsize > 0);
    QX_ASSERT(encoded != 0);
    QX_ASSERT(is_open());

    MsgControl* const control =
        MsgControl::initialize("MsgLogFile::decode", block, maxsize, nullptr, _protocol, hdr.id);
    try {
        FastCodec codec(encoded + MsgHead::SIZE, encoded + hdr.recordSize());
        control->read(codec);
    } catch (const std::exception& error) {
        std::cerr << "MsgLogFile::decode(...) caught exception: " << error.what() << std::endl;
    }
    return control;
}

}  // namespace Sorvik
