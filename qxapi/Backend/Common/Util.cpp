#include "qxapi/Backend/Common/Util.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <string_view>

#include "qxapi/Backend/Common/FileDescriptor.h"

namespace Quarrix {
namespace {

constexpr int DECIMAL_PLACES = 9;

constexpr auto POWERS_OF_10 = [] {
    std::array<uint64_t, Util::MAX_DECIMAL_LENGTH> powers{1};
    for (size_t i = 1; i < powers.size(); ++i) {
        powers[i] = powers[i - 1] * 10;
    }
    return powers;
}();

/// "00" to "99", end to end.
constexpr auto DIGIT_PAIRS = [] {
    std::array<char, 200> pairs{};
    for (size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

int countDigits(uint64_t value) {
    // 1233 / 4096 is just under log10(2), so the bit width gives the count or one too few.
    const int estimate = (64 - __builtin_clzll(value | 1)) * 1233 >> 12;
    return estimate + (value >= POWERS_OF_10[estimate]);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

const char* skipWhiteSpace(const char* s) {
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) {
        ++s;
    }
    return s;
}

struct Free {
    void operator()(void* memory) const { std::free(memory); }
};

/// `symbol` has the form "module(function+offset) [address]".
void printFrame(std::ostream& os, std::string_view symbol) {
    const size_t close = symbol.find(')', symbol.find('+', symbol.rfind('(')));
    if (close == std::string_view::npos) {
        os << "Fail to parse:" << symbol;
        return;
    }
    const size_t open = symbol.rfind('(', close);
    const size_t plus = symbol.rfind('+', close);
    const std::string function(symbol.substr(open + 1, plus - open - 1));
    const std::unique_ptr<char, Free> demangled(
        abi::__cxa_demangle(function.c_str(), nullptr, nullptr, nullptr));
    os << symbol.substr(0, open) << " : " << (demangled ? demangled.get() : function + "()")
       << symbol.substr(plus, close - plus);
}

/// @return the bytes read, fewer than `size` only at the end of the file; -1 on failure.
ssize_t readUpTo(int fd, char* bytes, size_t size) {
    size_t total = 0;
    while (total < size) {
        const ssize_t count = ::read(fd, bytes + total, size - total);
        if (count > 0) {
            total += static_cast<size_t>(count);
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            return -1;
        }
    }
    return static_cast<ssize_t>(total);
}

}  // namespace

int Util::writeDecimal(SignAndMagnitude number, char* result) noexcept {
    uint64_t rest = number.magnitude;
    const int length = number.negative + countDigits(rest | 1);
    // Saves a branch: without a sign, the first digit lands here.
    *result = '-';
    char* first = result + length;
    for (; rest >= 100; rest /= 100) {
        first -= 2;
        std::memcpy(first, &DIGIT_PAIRS[rest % 100 * 2], 2);
    }
    if (rest >= 10) {
        std::memcpy(first - 2, &DIGIT_PAIRS[rest * 2], 2);
    } else {
        first[-1] = DIGITS[rest];
    }
    return length;
}

int Util::writeInBase(SignAndMagnitude number, char* result, unsigned base) noexcept {
    if (!isBase(base)) {
        return 0;
    }
    char* end = result;
    do {
        *end++ = DIGITS[number.magnitude % base];
        number.magnitude /= base;
    } while (number.magnitude != 0);
    if (number.negative) {
        *end++ = '-';
    }
    std::reverse(result, end);
    return static_cast<int>(end - result);
}

int Util::ndigits(uint32_t value) {
    return countDigits(value);
}

uint32_t Util::atoin(const char* s, int ndigits) {
    const char* next = skipWhiteSpace(s);
    const bool negative = *next == '-';
    if (negative || *next == '+') {
        ++next;
    }
    uint32_t value = 0;
    for (ptrdiff_t place = next - s; place < ndigits; ++place) {
        value = value * 10 + (isDigit(*next) ? static_cast<uint32_t>(*next++ - '0') : 0);
    }
    return negative ? 0 - value : value;
}

int64_t Util::parseDecimal(const char* s) {
    if (s == nullptr) {
        return 0;
    }
    s = skipWhiteSpace(s);
    const bool negative = *s == '-';
    char* rest = nullptr;
    const int64_t whole = std::strtoll(negative || *s == '+' ? s + 1 : s, &rest, 10);
    const int64_t fraction = rest[0] == '.' && isDigit(rest[1]) ? atoin(rest + 1, DECIMAL_PLACES) : 0;

    int64_t value = 0;
    if (__builtin_mul_overflow(whole, POWERS_OF_10[DECIMAL_PLACES], &value) ||
        __builtin_add_overflow(value, fraction, &value)) {
        return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    return negative ? -value : value;
}

int Util::atoi(const char* s, const char* e) {
    uint32_t value = 0;
    uint32_t weight = 1;
    for (ptrdiff_t i = e - s; i >= 0 && isDigit(s[i]); --i) {
        value += weight * static_cast<uint32_t>(s[i] - '0');
        weight *= 10;
    }
    return static_cast<int>(value);
}

size_t Util::modp_dtoa(double value, char* str, int prec) {
    char* end = str;
    if (value < 0) {
        *end++ = '-';
    }
    const double magnitude = std::fabs(value);
    if (magnitude < 0x1p64) {
        const auto whole = static_cast<uint64_t>(magnitude);
        end += ultoa(whole, end, 10);
        if (prec > 0) {
            const int places = std::min(prec, DECIMAL_PLACES);
            const double fraction =
                (magnitude - static_cast<double>(whole)) * static_cast<double>(POWERS_OF_10[places]);
            *end++ = '.';
            end += uitoa_fixed(static_cast<unsigned>(fraction), end, places, 10, '0');
        }
    } else {
        end = std::copy_n(std::isnan(value) ? "nan" : "inf", 3, end);
    }
    *end = '\0';
    return static_cast<size_t>(end - str);
}

const char* Util::basename(const char* s) {
    const char* slash = std::strrchr(s, '/');
    return slash == nullptr || slash == s ? s : slash + 1;
}

void Util::print_backtrace(std::ostream& os) {
    constexpr int MAX_FRAMES = 10;
    void* frames[MAX_FRAMES];
    const int count = ::backtrace(frames, MAX_FRAMES);
    const std::unique_ptr<char*[], Free> symbols(::backtrace_symbols(frames, count));

    os << "Backtrace <" << count << "> traces: " << std::endl;
    for (int i = 0; symbols && i < count; ++i) {
        os << "  " << i << ")  ";
        printFrame(os, symbols[i]);
        os << std::endl;
    }
}

const char* Util::readFile(const char* filename, size_t& sz) {
    // Without O_NONBLOCK a FIFO would hold the call up before its type could be seen.
    const FileDescriptor file(::open(filename, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return nullptr;
    }
    const auto size = static_cast<size_t>(status.st_size);
    std::unique_ptr<char[]> bytes(new char[size + 1]);
    const ssize_t count = readUpTo(file.get(), bytes.get(), size);
    if (count < 0) {
        return nullptr;
    }
    sz = static_cast<size_t>(count);
    bytes[sz] = '\0';
    return bytes.release();
}

std::string Util::cleanString(const std::string& s, char replacement) {
    std::string clean = s;
    std::replace_if(
        clean.begin(), clean.end(), [](char c) { return !isLetter(c) && !isDigit(c); }, replacement);
    return clean;
}

bool Util::startswith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool Util::isDeveloper() {
    return std::getenv("THIRD_PARTY_JAVA") != nullptr;
}

}  // namespace Quarrix
