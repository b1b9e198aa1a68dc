#pragma once

namespace Quarrix {

/// Writes the failed condition and its place to standard error, and aborts the process.
[[noreturn, gnu::cold]] void assertionFailed(const char* condition, const char* file, int line,
                                             const char* function) noexcept;

}  // namespace Quarrix

#define QX_LIKELY(condition) __builtin_expect(static_cast<bool>(condition), true)
#define QX_UNLIKELY(condition) __builtin_expect(static_cast<bool>(condition), false)

/// Guards an invariant in every build type: NDEBUG does not remove it.
#define QX_ASSERT(condition)                     \
    (QX_LIKELY(condition) ? static_cast<void>(0) \
                          : ::Quarrix::assertionFailed(#condition, __FILE__, __LINE__, __func__))
