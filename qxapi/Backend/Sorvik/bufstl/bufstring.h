#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "qxapi/Backend/Sorvik/bufstl/bufvector.h"

namespace bufstl {

/// A string in a message block: its text and a closing NUL, or nothing at all if it was never assigned.
///
/// The inherited operations see the stored characters, NUL included; size_() and empty_() speak of the text.
/// A source may overlap the string itself, and a null C string is the empty text.
template <typename Char>
class basic_bufstring : public bufvector<Char> {
    using Traits = std::char_traits<Char>;

public:
    explicit basic_bufstring(Sorvik::BufferAllocator& alloc) : bufvector<Char>(alloc) {}
    basic_bufstring(const basic_bufstring&) = delete;

    basic_bufstring& operator=(const basic_bufstring& other) {
        const size_t stored = other.size();
        this->resizeForOverwrite(stored);
        Traits::move(this->data(), other.data(), stored);
        return *this;
    }

    basic_bufstring& operator=(const Char* s) { return assign(s); }

    /// Takes the text up to its first NUL.
    basic_bufstring& operator=(const std::basic_string<Char>& s) { return assign(s.c_str()); }

    basic_bufstring& assign(const Char* s) { return assign(s, lengthOf(s)); }

    /// Takes `n` characters, whatever they are.
    basic_bufstring& assign(const Char* s, size_t n) { return replaceFrom(0, s, n); }

    basic_bufstring& append(const Char* s) { return replaceFrom(size_(), s, lengthOf(s)); }
    basic_bufstring& operator+=(const Char* s) { return append(s); }

    /// Never null.
    const Char* c_str() const { return this->empty() ? &NUL : this->data(); }

    size_t size_() const { return this->empty() ? 0 : size() - 1; }
    bool empty_() const { return size_() == 0; }

    /// False if the closing NUL has been lost to an operation on the stored characters.
    bool check() const { return this->empty() || this->back() == NUL; }

    bool operator==(const std::basic_string<Char>& s) const {
        return std::basic_string_view<Char>(c_str(), size_()) == s;
    }
    bool operator!=(const std::basic_string<Char>& s) const { return !(*this == s); }

private:
    static constexpr Char NUL{};

    // Hidden, because it would be taken for the length of the text.
    using bufvector<Char>::size;

    static size_t lengthOf(const Char* s) { return s != nullptr ? Traits::length(s) : 0; }

    basic_bufstring& replaceFrom(size_t position, const Char* s, size_t n) {
        this->resizeForOverwrite(position + n + 1);
        Char* const text = this->data() + position;
        Traits::move(text, s, n);
        text[n] = NUL;
        return *this;
    }
};

using bufstring = basic_bufstring<char>;

}  // namespace bufstl
