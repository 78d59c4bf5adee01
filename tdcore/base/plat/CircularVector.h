// A ring buffer whose capacity is 0 or a power of two: pushes at the tail,
// pops at the head, removal from the middle. The timer manager keeps the
// timers of one run in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "plat/Exception.h"

namespace plat {

template <typename T>
class CircularVector {
public:
  CircularVector() = default;
  CircularVector(const CircularVector&) = delete;
  CircularVector& operator=(const CircularVector&) = delete;

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  size_t capacity() const { return capacity_; }

  // The i-th element from the head.
  T& operator[](size_t i) { return data_[(head_ + i) & mask_]; }
  const T& operator[](size_t i) const { return data_[(head_ + i) & mask_]; }

  T& front() {
    PLAT_ASSERT(count_ > 0);
    return data_[head_];
  }

  void pushBack(const T& value) {
    if (count_ == capacity_)
      grow();
    data_[tail_] = value;
    tail_ = (tail_ + 1) & mask_;
    count_++;
  }

  T popFront() {
    PLAT_ASSERT(count_ > 0);
    T value = data_[head_];
    head_ = (head_ + 1) & mask_;
    count_--;
    return value;
  }

  // Removes the element at position i; the later ones move one place up.
  void removeAt(size_t i) {
    PLAT_ASSERT(i < count_);
    for (size_t j = i; j + 1 < count_; j++)
      (*this)[j] = (*this)[j + 1];
    tail_ = (tail_ + mask_) & mask_;
    count_--;
  }

  // Removes the first element equal to `value`; false when there is none.
  bool remove(const T& value) {
    for (size_t i = 0; i < count_; i++) {
      if ((*this)[i] == value) {
        removeAt(i);
        return true;
      }
    }
    return false;
  }

  // Empties the vector; the storage is kept.
  void clear() { head_ = tail_ = count_ = 0; }

private:
  // The smallest power of two above the element count, at least 8; the
  // elements move in order to the start of the new array.
  void grow() {
    size_t newCapacity = 8;
    while (newCapacity <= count_ && newCapacity <= 0x3fffffffu)
      newCapacity *= 2;
    PLAT_ASSERT(0 < newCapacity && newCapacity <= 0x3fffffffu);
    std::unique_ptr<T[]> data(new T[newCapacity]);
    for (size_t i = 0; i < count_; i++)
      data[i] = (*this)[i];
    data_ = std::move(data);
    capacity_ = newCapacity;
    mask_ = newCapacity - 1;
    head_ = 0;
    tail_ = count_ & mask_;
  }

  std::unique_ptr<T[]> data_;
  size_t capacity_ = 0;
  size_t mask_ = 0;
  size_t head_ = 0;
  size_t tail_ = 0;
  size_t count_ = 0;
};

}  // namespace plat
