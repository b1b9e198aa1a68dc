#pragma once

namespace Quarrix {

/// Writes the failed condition and its place to standard error, and aborts the process.
[[noreturn, gnu::cold]] void assertionFailed(const char* condition, const char* file, int line,
                                             const char* function) noexcept;

}  // namespace Quarrix

#define QX_LIKELY(condition) __builtin_expect(static_cast<bool>(condition), true)
#define QX_UNLIKELY(condition) __builtin_expect(static_cast<bool>(condition), false)

/// For the small pieces of a hot path, which the compiler would give up on once their caller has grown.
/// Builds that are not tuned for speed leave the choice to the compiler, and compile much faster.
#ifdef NDEBUG
#define QX_INLINE [[gnu::always_inline]] inline
#else
#define QX_INLINE inline
#endif

/// Guards an invariant in every build type: NDEBUG does not remove it.
#define QX_ASSERT(condition)                     \
    (QX_LIKELY(condition) ? static_cast<void>(0) \
                          : ::Quarrix::assertionFailed(#condition, __FILE__, __LINE__, __PRETTY_FUNCTION__))
