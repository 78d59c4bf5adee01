// The replacement of the global operator new for the whole test binary: it
// counts per thread and allocates with malloc.
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local long allocations = 0;
}  // namespace

void* operator new(std::size_t n) {
  allocations++;
  if (void* p = std::malloc(n ? n : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace wvwtest {

AllocationCounter::AllocationCounter() : start_(allocations) {}

long AllocationCounter::count() const { return allocations - start_; }

}  // namespace wvwtest
