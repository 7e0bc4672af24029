// SPDX-License-Identifier: GPL-3.0-or-later
//
// Heap-allocation counting for tests that prove a hot path allocates nothing. Linking the
// korvana_allocation_counter library into a test binary replaces operator new (and, outside
// AddressSanitizer builds, malloc) with versions that count per thread.
//
//   const long before = korvana::testing::threadAllocationCount();
//   store.step(0.016f);
//   EXPECT_EQ(korvana::testing::threadAllocationCount() - before, 0);
#pragma once

namespace korvana::testing {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANA_TESTING_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KORVANA_TESTING_ASAN 1
#endif

#ifdef KORVANA_TESTING_ASAN
// AddressSanitizer owns malloc: only operator new is counted, and memory figures are its own.
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

// Allocations made so far by the calling thread (operator new, and malloc where counted, which
// catches Qt's containers and strings too).
long threadAllocationCount();

}  // namespace korvana::testing
