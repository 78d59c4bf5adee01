// plat::MBuf: an owned buffer of a counted number of elements with a secure
// flag; a secure buffer is overwritten with zeros before it is released.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "plat/Exception.h"
#include "plat/StrUtil.h"

namespace plat {

template <typename T>
class MBuf {
public:
  MBuf() = default;
  // `length` value-initialised elements.
  explicit MBuf(int length, bool secure = false) : secure_(secure) {
    if (length > 0) {
      data_.reset(new T[length]());
      length_ = length;
    }
  }
  // A copy of `length` elements of `data` (length below 1: empty).
  MBuf(const T* data, int length, bool secure = false) : secure_(secure) { assign(data, length); }
  MBuf(const MBuf& other) : secure_(other.secure_) { assign(other.data(), other.length_); }
  MBuf(MBuf&& other) noexcept
      : length_(std::exchange(other.length_, 0)), data_(std::move(other.data_)), secure_(other.secure_) {}
  MBuf& operator=(const MBuf& other) {
    if (this != &other) {
      MBuf copy(other);
      swap(copy);
    }
    return *this;
  }
  MBuf& operator=(MBuf&& other) noexcept {
    if (this != &other) {
      release();
      length_ = std::exchange(other.length_, 0);
      data_ = std::move(other.data_);
      secure_ = other.secure_;
    }
    return *this;
  }
  ~MBuf() { release(); }

  int length() const { return length_; }
  bool empty() const { return length_ <= 0; }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  bool secure() const { return secure_; }
  void setSecure(bool secure) { secure_ = secure; }

  // Frees the held elements (zeroed first when secure) and holds nothing.
  void release() {
    wipe(0);
    data_.reset();
    length_ = 0;
  }

  // Releases the held elements and adopts `data` of `length` elements.
  void adopt(std::unique_ptr<T[]> data, int length) {
    release();
    data_ = std::move(data);
    length_ = data_ ? length : 0;
  }

  // Replaces the contents with a fresh copy of `length` elements of `data`.
  void assign(const T* data, int length) {
    std::unique_ptr<T[]> fresh;
    if (length > 0) {
      fresh.reset(new T[length]);
      std::copy(data, data + length, fresh.get());
    }
    adopt(std::move(fresh), length > 0 ? length : 0);
  }

  // Shrinks the counted length without reallocating; in a secure buffer the
  // elements beyond the new length are zeroed.
  void shrinkInPlace(int length) {
    if (length < 0 || length > length_)
      return;
    wipe(length);
    length_ = length;
  }

  void swap(MBuf& other) noexcept {
    std::swap(length_, other.length_);
    std::swap(data_, other.data_);
    std::swap(secure_, other.secure_);
  }

  // Equal length and equal elements; the secure flag is not compared.
  friend bool operator==(const MBuf& a, const MBuf& b) {
    if (a.length_ != b.length_)
      return false;
    return a.length_ == 0 || std::equal(a.data(), a.data() + a.length_, b.data());
  }

private:
  void wipe(int from) {
    if (secure_ && data_ && length_ > from)
      secureZero(data_.get() + from, sizeof(T) * static_cast<size_t>(length_ - from));
  }

  int length_ = 0;
  std::unique_ptr<T[]> data_;
  bool secure_ = false;
};

}  // namespace plat
