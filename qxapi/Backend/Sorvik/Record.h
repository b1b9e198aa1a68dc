#pragma once

#include <iosfwd>
#include <type_traits>

#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/Backend/Sorvik/FastCodec.h"
#include "qxapi/Backend/Sorvik/TextWriter.h"

namespace Sorvik {

/// What the generator knows of the record or message `T`. Each specialisation has:
///
///     NAME                       the type's name, without its namespace
///     TERMINAL                   true when no member is a record or a list
///     each(visit, objects...)    calls visit(kind, name, that member of each object...) for every member
///                                in wire order, until a call returns false; says whether none did
///
/// The kinds are in Kinds.h. The functions below are built on each(), and are the bodies of the
/// generated operations of both families of types.
template <class T>
struct Members;

template <class... Types>
struct TypeList {};

using FastTextWriter = TextWriter<Quarrix::FastOStream>;

namespace visitors {

struct Write {
    FastCodec& codec;

    template <class Kind, class Value>
    QX_INLINE bool operator()(Kind, const char* name, const Value& value) {
        Kind::validate(name, value);
        Kind::write(codec, value);
        return true;
    }
};

struct Read {
    FastCodec& codec;

    template <class Kind, class Value>
    QX_INLINE bool operator()(Kind, const char* name, Value& value) {
        Kind::read(codec, value);
        Kind::validate(name, value);
        return true;
    }
};

struct Print {
    FastTextWriter& writer;

    template <class Kind, class Value>
    bool operator()(Kind, const char* name, const Value& value) {
        label(name);
        Kind::print(writer, value);
        return true;
    }

    void label(const char* name);
};

struct Equal {
    template <class Kind, class Value>
    bool operator()(Kind, const char*, const Value& a, const Value& b) {
        return a == b;
    }
};

struct Order {
    bool less = false;

    template <class Kind, class Value>
    bool operator()(Kind, const char*, const Value& a, const Value& b) {
        less = a < b;
        return !less && !(b < a);
    }
};

struct CheckBounds {
    const void* begin;
    const void* end;

    template <class Kind, class Value>
    bool operator()(Kind, const char*, const Value& value) {
        // What can be built without a block's allocator holds no storage of the block.
        if constexpr (!std::is_default_constructible_v<Value>) {
            value.checkbounds(begin, end);
        }
        return true;
    }
};

/// Runs `Visitor` over a record with a private copy of the codec, whose cursor can stay in a register.
template <class Visitor, class T>
QX_INLINE void transcode(FastCodec& codec, T& record) {
    FastCodec cursor = codec;
    Visitor visitor{cursor};
    Members<std::remove_const_t<T>>::each(visitor, record);
    codec.catchUp(cursor);
}

}  // namespace visitors

template <class T>
QX_INLINE void writeRecord(FastCodec& codec, const T& record) {
    visitors::transcode<visitors::Write>(codec, record);
}

template <class T>
QX_INLINE void readRecord(FastCodec& codec, T& record) {
    visitors::transcode<visitors::Read>(codec, record);
}

/// Writes the bracketed list of members.
template <class T>
[[gnu::noinline]] void printRecord(FastTextWriter& writer, const T& record) {
    const FastTextWriter::State enclosing = writer.push("(", Members<T>::TERMINAL);
    visitors::Print print{writer};
    Members<T>::each(print, record);
    writer.pop(")", enclosing);
}

template <class T>
bool recordsDiffer(const T& a, const T& b) {
    visitors::Equal equal;
    return &a != &b && !Members<T>::each(equal, a, b);
}

/// Whether `a` is less than `b` in the first member in which they differ.
template <class T>
bool recordIsLess(const T& a, const T& b) {
    visitors::Order order;
    return &a != &b && !Members<T>::each(order, a, b) && order.less;
}

/// Asserts that all the storage that a backend record reaches lies in [begin, end].
template <class T>
void checkMemberBounds(const T& record, const void* begin, const void* end) {
    visitors::CheckBounds check{begin, end};
    Members<T>::each(check, record);
}

/// The stack that a complete text form may take on its way to a standard stream.
inline constexpr size_t MAX_DUMP_SIZE = size_t{256} * 1024;

/// Appends `<name (members)>`. `print` writes the bracketed members through the `Writer` that it is given.
template <class Writer, class Print>
Quarrix::FastOStream& writeFramed(Quarrix::FastOStream& os, const char* name, bool pretty, Print print) {
    os << '<' << name << ' ';
    TextCodec<Quarrix::FastOStream> codec(os);
    Writer writer(codec, pretty, static_cast<int>(os.size()));
    print(writer);
    return os << '>';
}

/// The complete text form of any record, with the record's type erased.
/// The forms for standard streams build their text on the stack, and cut what does not fit.
class FramedText {
public:
    template <class T>
    explicit FramedText(const T& record)
        : _name(Members<T>::NAME), _record(&record), _print([](FastTextWriter& writer, const void* erased) {
              printRecord(writer, *static_cast<const T*>(erased));
          }) {}

    /// The API's form: the pretty layout, in at most 256 KiB.
    void writePretty(std::ostream& os) const;

    /// The backend's form: one line, whose members end at a NUL or after 64 KiB.
    std::ostream& writePlain(std::ostream& os) const;

    /// The backend's form, straight into `os`.
    Quarrix::FastOStream& writePlain(Quarrix::FastOStream& os) const { return write(os, false); }

private:
    Quarrix::FastOStream& write(Quarrix::FastOStream& os, bool pretty) const;

    const char* _name;
    const void* _record;
    void (*_print)(FastTextWriter&, const void*);
};

}  // namespace Sorvik
