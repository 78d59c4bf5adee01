// Counts the calls of the global operator new on this thread since an
// AllocationCounter was made, so that a test can show code allocating nothing.
#pragma once

namespace wvwtest {

class AllocationCounter {
public:
  AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  long count() const;

private:
  long start_;
};

}  // namespace wvwtest
