#pragma once

#include <string>

#include "qxapi/Backend/Common/FastOStream.h"
#include "qxapi/Backend/Sorvik/Codec.h"

namespace Sorvik {

/// Appends field values to a stream as text: numbers in decimal, T and F, strings between double quotes
/// with nothing escaped. Scrambled strings appear in clear. The stream cuts what it has no room for.
///
/// It only writes: the readers give zero, or leave their argument alone.
template <class Stream>
class TextCodec : public Codec {
public:
    /// `os` must outlive the codec.
    explicit TextCodec(Stream& os) : _os(os) {}

    Stream& stream() const { return _os; }

    bool read_bool() override { return false; }
    char read_int8() override { return 0; }
    unsigned char read_uint8() override { return 0; }
    short read_int16() override { return 0; }
    unsigned short read_uint16() override { return 0; }
    int read_int32() override { return 0; }
    unsigned int read_uint32() override { return 0; }
    long long read_int64() override { return 0; }
    unsigned long long read_uint64() override { return 0; }
    float read_float4() override { return 0; }
    double read_float8() override { return 0; }
    void read_string(bufstl::bufstring&) override {}
    void read_cryptstring(bufstl::bufstring&) override {}
    void read_blob(bufstl::bufstring&) override {}
    void read_cryptblob(bufstl::bufstring&) override {}

    void write_bool(bool x) override { _os << (x ? 'T' : 'F'); }
    void write_int8(char x) override { _os << static_cast<int>(static_cast<signed char>(x)); }
    void write_uint8(unsigned char x) override { _os << static_cast<unsigned>(x); }
    void write_int16(short x) override { _os << x; }
    void write_uint16(unsigned short x) override { _os << x; }
    void write_int32(int x) override { _os << x; }
    void write_uint32(unsigned int x) override { _os << x; }
    void write_int64(long long x) override { _os << x; }
    void write_uint64(unsigned long long x) override { _os << x; }
    void write_float4(float x) override { _os << x; }
    void write_float8(double x) override { _os << x; }

    /// All of its bytes, NULs among them.
    void write_string(const bufstl::bufstring& x) override {
        _os << '"';
        _os.write(x.c_str(), x.size_());
        _os << '"';
    }

    /// Up to its first NUL.
    void write_string(const std::string& x) override { _os << '"' << x.c_str() << '"'; }

    void write_cryptstring(const bufstl::bufstring& x) override { write_string(x); }
    void write_cryptstring(const std::string& x) override { write_string(x); }
    void write_blob(const bufstl::bufstring& x) override { write_string(x); }
    void write_blob(const std::string& x) override { write_string(x); }
    void write_cryptblob(const bufstl::bufstring& x) override { write_string(x); }
    void write_cryptblob(const std::string& x) override { write_string(x); }
    void write_rawfield(const char* s) override { _os << s; }
    void write_data(const char* s) override { _os << s; }

private:
    Stream& _os;
};

extern template class TextCodec<Quarrix::FastOStream>;

}  // namespace Sorvik
