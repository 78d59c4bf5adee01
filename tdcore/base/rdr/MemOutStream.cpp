/*
 * Builds written bytes in a malloc'd buffer. setEnd sets the window end from the allocation and
 * the optional cap, and overrun at least doubles the buffer when it must grow. The take methods
 * hand the buffer to the caller and leave the stream empty. nulTerminate lifts the cap by one byte
 * for its write, so a full capped stream still ends in a 0.
 */
#include "rdr/MemOutStream.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

namespace rdr {

namespace {

constexpr int kDefaultSize = 256;
constexpr long long kMaxSize = 0x7FFFFFFF;

}  // namespace

MemOutStream::MemOutStream(int initialSize, int maxSize) : maxSize_(std::max(maxSize, 0)) {
  allocSize_ = initialSize < 0 ? kDefaultSize : initialSize;
  if (allocSize_ > 0) {
    start_ = static_cast<u8*>(malloc(static_cast<size_t>(allocSize_)));
    if (!start_)
      throw std::bad_alloc();
  }
  ptr_ = start_;
  setEnd();
}

MemOutStream::~MemOutStream() { free(start_); }

void MemOutStream::setEnd() {
  int size = allocSize_;
  if (maxSize_ > 0 && maxSize_ < size)
    size = maxSize_;
  // The end is the allocation end, or the cap when that is lower; for example, 256 bytes allocated
  // with cap 100 puts end at start+100.
  end_ = start_ + size;
  // A lowered cap never puts the window end before the data.
  if (end_ < ptr_)
    end_ = ptr_;
}

void MemOutStream::setMaxSize(int maxSize) {
  maxSize_ = std::max(maxSize, 0);
  setEnd();
}

int MemOutStream::spaceLeft() {
  if (maxSize_ == 0)
    return 0x7FFFFFFF;
  return maxSize_ - length();
}

void MemOutStream::writeBytes(const void* data, int len) {
  if (len <= 0)
    return;
  if (len > end_ - ptr_)
    overrun(len, 1);
  memcpy(ptr_, data, static_cast<size_t>(len));
  ptr_ += len;
}

int MemOutStream::overrun(int itemSize, int nItems) {
  PLAT_ASSERT(itemSize > 0);
  nItems = std::max(nItems, 1);
  long long used = ptr_ - start_;
  // Only one item must fit under the cap, not all nItems; for example, used 90, cap 100 and
  // itemSize 20 throws.
  if (maxSize_ > 0 && used + itemSize > maxSize_)
    throw OutStreamFull();
  if (used + itemSize > kMaxSize)
    throw OutStreamFull();
  // The new size is at least double, or enough for all nItems; for example, allocSize 256, used
  // 250 and 4 items of 4 bytes gives 512, then clipped to the cap.
  long long newSize = std::max(2LL * allocSize_, used + static_cast<long long>(itemSize) * nItems);
  newSize = std::min(newSize, kMaxSize);
  if (maxSize_ > 0)
    newSize = std::min<long long>(newSize, maxSize_);
  if (newSize > allocSize_) {
    u8* grown = static_cast<u8*>(malloc(static_cast<size_t>(newSize)));
    if (!grown)
      throw std::bad_alloc();
    if (used > 0)
      memcpy(grown, start_, static_cast<size_t>(used));
    free(start_);
    start_ = grown;
    ptr_ = grown + used;
    allocSize_ = static_cast<int>(newSize);
  }
  setEnd();
  // This is the count of whole items that fit in the new window, at most nItems.
  return static_cast<int>(std::min<ptrdiff_t>(nItems, (end_ - ptr_) / itemSize));
}

void MemOutStream::nulTerminate() {
  if (ptr_ > start_ && ptr_[-1] == 0)
    return;
  // The cap is raised by one so the terminator fits even at the cap. The old cap is restored
  // whether the write succeeds or throws.
  int savedMax = maxSize_;
  if (savedMax > 0 && savedMax < kMaxSize)
    setMaxSize(savedMax + 1);
  try {
    writeU8(0);
  } catch (...) {
    setMaxSize(savedMax);
    throw;
  }
  setMaxSize(savedMax);
}

void MemOutStream::releaseAll() {
  start_ = ptr_ = end_ = nullptr;
  allocSize_ = 0;
}

MemOutStream::TakenString MemOutStream::takeString() {
  nulTerminate();
  TakenString taken;
  // The size is the window end minus start, which is the allocated or capped size, and can exceed
  // length().
  taken.size = static_cast<u32>(end_ - start_);
  taken.data.reset(reinterpret_cast<char*>(start_));
  releaseAll();
  return taken;
}

HeapBuffer MemOutStream::takeBuffer() {
  HeapBuffer buffer(start_);
  releaseAll();
  return buffer;
}

MemOutStream::TakenData MemOutStream::takeData() {
  TakenData taken;
  taken.length = std::max(length(), 0);
  taken.data.reset(start_);
  releaseAll();
  return taken;
}

}  // namespace rdr
