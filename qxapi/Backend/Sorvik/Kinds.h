#pragma once

#include <cstdint>
#include <type_traits>

#include "qxapi/Backend/Sorvik/EnumTables.h"
#include "qxapi/Backend/Sorvik/Record.h"

/// The kinds of member that the schema knows. A kind says how a member is written, read and printed,
/// whichever C++ type a family holds it in.
namespace Sorvik::kind {

struct Unchecked {
    /// Called before a member is written and after it is read.
    template <class Value>
    QX_INLINE static void validate(const char* /*name*/, const Value&) {}
};

struct Bool : Unchecked {
    QX_INLINE static void write(FastCodec& codec, bool value) { codec.write_bool(value); }
    QX_INLINE static void read(FastCodec& codec, bool& value) { value = codec.read_bool(); }
    static void print(FastTextWriter& writer, bool value) { writer.out().write_bool(value); }
};

struct Int8 : Unchecked {
    QX_INLINE static void write(FastCodec& codec, int8_t value) {
        codec.write_int8(static_cast<char>(value));
    }
    QX_INLINE static void read(FastCodec& codec, int8_t& value) {
        value = static_cast<int8_t>(codec.read_int8());
    }
    static void print(FastTextWriter& writer, int8_t value) {
        writer.out().write_int8(static_cast<char>(value));
    }
};

struct Int16 : Unchecked {
    QX_INLINE static void write(FastCodec& codec, int16_t value) { codec.write_int16(value); }
    QX_INLINE static void read(FastCodec& codec, int16_t& value) { value = codec.read_int16(); }
    static void print(FastTextWriter& writer, int16_t value) { writer.out().write_int16(value); }
};

struct Int32 : Unchecked {
    QX_INLINE static void write(FastCodec& codec, int32_t value) { codec.write_int32(value); }
    QX_INLINE static void read(FastCodec& codec, int32_t& value) { value = codec.read_int32(); }
    static void print(FastTextWriter& writer, int32_t value) { writer.out().write_int32(value); }
};

struct Int64 : Unchecked {
    QX_INLINE static void write(FastCodec& codec, int64_t value) { codec.write_int64(value); }
    QX_INLINE static void read(FastCodec& codec, int64_t& value) { value = codec.read_int64(); }
    static void print(FastTextWriter& writer, int64_t value) { writer.out().write_int64(value); }
};

/// A price or an amount: a QXFloat in the API, its raw integer in the backend. It prints as the raw integer.
struct Decimal : Unchecked {
    template <class Value>
    QX_INLINE static void write(FastCodec& codec, const Value& value) {
        codec.write_varint_special(raw(value));
    }

    template <class Value>
    QX_INLINE static void read(FastCodec& codec, Value& value) {
        uint64_t bits;
        codec.read_varint_special(bits);
        value = Value(static_cast<int64_t>(bits));
    }

    template <class Value>
    static void print(FastTextWriter& writer, const Value& value) {
        writer.out().write_int64(raw(value));
    }

private:
    template <class Value>
    QX_INLINE static int64_t raw(const Value& value) {
        if constexpr (std::is_integral_v<Value>) {
            return value;
        } else {
            return value.toInt();
        }
    }
};

struct String : Unchecked {
    template <class Value>
    QX_INLINE static void write(FastCodec& codec, const Value& value) {
        codec.write_string(value);
    }

    template <class Value>
    QX_INLINE static void read(FastCodec& codec, Value& value) {
        codec.read_string(value);
    }

    template <class Value>
    static void print(FastTextWriter& writer, const Value& value) {
        writer.out().write_string(value);
    }
};

/// A secret. No text form shows it, or even whether it is empty.
struct MaskedString : String {
    template <class Value>
    static void print(FastTextWriter& writer, const Value&) {
        writer.out().write_rawfield("\"********\"");
    }
};

struct ScrambledString : String {
    QX_INLINE static void write(FastCodec& codec, const bufstl::bufstring& value) {
        codec.write_cryptstring(value);
    }
    QX_INLINE static void read(FastCodec& codec, bufstl::bufstring& value) { codec.read_cryptstring(value); }
};

/// Its length always takes two bytes, so the size of the encoding follows the size of the text exactly.
struct FixedString : String {
    QX_INLINE static void write(FastCodec& codec, const bufstl::bufstring& value) {
        codec.write_string_fixed(value);
    }
    QX_INLINE static void read(FastCodec& codec, bufstl::bufstring& value) { codec.read_string_fixed(value); }
};

/// An element of a backend list of strings: it keeps what is read only up to the first NUL.
struct TerminatedString : String {
    QX_INLINE static void read(FastCodec& codec, bufstl::bufstring& value) {
        std::string_view text = codec.read_string_view();
        text = text.substr(0, text.find('\0'));
        value.assign(text.data(), text.size());
    }
};

/// One byte, whether or not `E` has a name for it. A value without a name prints as nothing.
template <class E>
struct Enum : Unchecked {
    using Type = typename E::Type;

    QX_INLINE static void write(FastCodec& codec, Type value) { codec.write_uint8(byte(value)); }
    QX_INLINE static void read(FastCodec& codec, Type& value) {
        value = static_cast<Type>(codec.read_uint8());
    }
    static void print(FastTextWriter& writer, Type value) {
        writer.out().write_rawfield(E::toString(byte(value)));
    }

protected:
    QX_INLINE static unsigned char byte(Type value) { return static_cast<unsigned char>(value); }
};

/// The backend's enumerations also report a value without a name to validateEnum().
template <class E>
struct ValidatedEnum : Enum<E> {
    QX_INLINE static void validate(const char* name, typename E::Type value) {
        if (QX_UNLIKELY(EnumTables<E>::nameOf(Enum<E>::byte(value)) == nullptr)) {
            report(name, Enum<E>::byte(value));
        }
    }

private:
    [[gnu::cold, gnu::noinline]] static void report(const char* name, unsigned char value) {
        Quarrix::validateEnum(name, E::isValid(value));
    }
};

/// A nested record: its members in place, with nothing around them.
struct Record : Unchecked {
    template <class Value>
    QX_INLINE static void write(FastCodec& codec, const Value& value) {
        writeRecord(codec, value);
    }

    template <class Value>
    QX_INLINE static void read(FastCodec& codec, Value& value) {
        readRecord(codec, value);
    }

    template <class Value>
    static void print(FastTextWriter& writer, const Value& value) {
        printRecord(writer, value);
    }
};

/// A count, then that many elements of the kind `Element`.
template <class Element>
struct List : Unchecked {
    template <class Value>
    QX_INLINE static void write(FastCodec& codec, const Value& list) {
        codec.write_length(list.size());
        for (const auto& element : list) {
            Element::write(codec, element);
        }
    }

    template <class Value>
    QX_INLINE static void read(FastCodec& codec, Value& list) {
        const size_t count = codec.read_length();
        if (count != list.size()) {
            codec.requireInput(count);  // every element takes a byte at least: allocate nothing for a lie
            resize(list, count);
        }
        for (auto& element : list) {
            Element::read(codec, element);
        }
    }

    template <class Value>
    static void print(FastTextWriter& writer, const Value& list) {
        const FastTextWriter::State enclosing = writer.push("[", false);
        for (const auto& element : list) {
            writer.newfield();
            Element::print(writer, element);
        }
        writer.pop("]", enclosing);
    }

private:
    template <class Value>
    [[gnu::noinline]] static void resize(Value& list, size_t count) {
        list.resize(count);
    }
};

}  // namespace Sorvik::kind
