#pragma once

#include <cstring>
#include <initializer_list>
#include <iosfwd>
#include <string>

namespace Quarrix {

/// Told of each enumeration member of a backend type that is written or read with a value that has no
/// name. It does nothing: such a value passes unchanged.
void validateEnum(const std::string& fieldName, bool valid);

}  // namespace Quarrix

namespace Sorvik {

/// Each throws std::invalid_argument.
[[noreturn, gnu::cold]] void throwInvalidEnumValue(const char* enumName, const std::string& value);
[[noreturn, gnu::cold]] void throwInvalidEnumString(const char* enumName, const char* text);

/// Fills and searches the tables of the generated enumeration class `E`, for both families of types.
template <class E>
struct EnumTables {
    using Type = typename E::Type;

    struct Entry {
        Type value;
        const char* name;
    };

    /// Only the first call writes, so a repeated start-up does not race with threads that read the tables.
    static void fill(std::initializer_list<Entry> entries) {
        if (E::_initialized) {
            return;
        }
        unsigned char index = 0;
        for (const Entry& entry : entries) {
            E::_names[entry.value] = entry.name;
            E::_toIndex[entry.value] = index;
            E::_fromIndex[index++] = entry.value;
        }
        E::_initialized = true;
    }

    static const char* nameOf(unsigned value) { return value < E::_maxValue ? E::_names[value] : nullptr; }

    static Type valueOf(const char* name) {
        for (const Type value : E::_fromIndex) {
            if (name != nullptr && std::strcmp(name, E::_names[value]) == 0) {
                return value;
            }
        }
        throwInvalidEnumString(E::Name, name);
    }

    static unsigned char indexOf(Type value) {
        return static_cast<unsigned>(value) < E::_maxValue ? E::_toIndex[value] : 0;
    }

    static Type valueAt(unsigned char index) { return E::_fromIndex[index < E::_nbValues ? index : 0]; }
};

/// Inserts an enumerator's name; a null name sets badbit instead.
std::ostream& printEnumName(std::ostream& os, const char* name);

}  // namespace Sorvik
