#include "qxapi/Backend/Sorvik/EnumTables.h"

#include <ostream>
#include <stdexcept>

namespace Quarrix {

void validateEnum(const std::string&, bool) {}

}  // namespace Quarrix

namespace Sorvik {

void throwInvalidEnumValue(const char* enumName, const std::string& value) {
    throw std::invalid_argument(std::string("Invalid value for ") + enumName + ": " + value);
}

void throwInvalidEnumString(const char* enumName, const char* text) {
    const std::string subject =
        text != nullptr ? std::string("Invalid string '") + text + "'" : "Empty string";
    throw std::invalid_argument(subject + " for converting to enum " + enumName + ".");
}

std::ostream& printEnumName(std::ostream& os, const char* name) {
    if (name == nullptr) {
        os.setstate(std::ios_base::badbit);
        return os;
    }
    return os << name;
}

}  // namespace Sorvik
