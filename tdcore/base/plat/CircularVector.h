// A ring buffer of values whose capacity is 0 or a power of two: pushes at
// the tail, pops at the head, and removal from the middle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "plat/Exception.h"

namespace plat {

template <typename T>
class CircularVector {
public:
  size_t size() const { return (tail_ - head_) & mask(); }
  bool empty() const { return head_ == tail_; }
  size_t capacity() const { return capacity_; }

  // The i-th element from the head.
  T& operator[](size_t i) { return data_[(head_ + i) & mask()]; }

  void push_back(const T& value) {
    // One slot always stays free so that head == tail means empty.
    if (capacity_ == 0 || size() + 1 >= capacity_)
      grow();
    data_[tail_] = value;
    tail_ = (tail_ + 1) & mask();
  }

  T pop_front() {
    PLAT_ASSERT(!empty());
    T value = data_[head_];
    head_ = (head_ + 1) & mask();
    return value;
  }

  // Removes the first element equal to value; later elements move up.
  bool remove(const T& value) {
    size_t n = size();
    for (size_t i = 0; i < n; i++) {
      if ((*this)[i] == value) {
        for (size_t j = i; j + 1 < n; j++)
          (*this)[j] = (*this)[j + 1];
        tail_ = (tail_ - 1) & mask();
        return true;
      }
    }
    return false;
  }

  void clear() { head_ = tail_ = 0; }

private:
  size_t mask() const { return capacity_ ? capacity_ - 1 : 0; }

  void grow() {
    size_t count = size();
    size_t newCapacity = 8;
    while (newCapacity <= count + 1)
      newCapacity *= 2;
    PLAT_ASSERT(0 < newCapacity && newCapacity <= 0x3fffffffu);
    std::unique_ptr<T[]> data(new T[newCapacity]);
    for (size_t i = 0; i < count; i++)
      data[i] = (*this)[i];
    data_ = std::move(data);
    capacity_ = newCapacity;
    head_ = 0;
    tail_ = count;
  }

  std::unique_ptr<T[]> data_;
  size_t capacity_ = 0;
  size_t head_ = 0;
  size_t tail_ = 0;
};

}  // namespace plat
