// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/process_exit.h"

#include <cstdio>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANA_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KORVANA_LEAK_CHECK 1
#endif
#ifdef KORVANA_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace korvana {

void exitWithoutStaticTeardown(int status)
{
    std::fflush(nullptr);
#ifdef KORVANA_LEAK_CHECK
    // The sanitizer's own check runs from the exit handlers, which are skipped here.
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

}  // namespace korvana
