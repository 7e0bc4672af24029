// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/testing/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local long t_allocations = 0;
}  // namespace

#ifndef KORVANA_TESTING_ASAN
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* malloc(std::size_t size)
{
    ++t_allocations;
    return __libc_malloc(size);
}
#endif

void* operator new(std::size_t size)
{
    ++t_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

long korvana::testing::threadAllocationCount()
{
    return t_allocations;
}
