// plat::NonCopyable: a base without fields or virtual operations that makes a
// class non-copyable.
#pragma once

namespace plat {

class NonCopyable {
protected:
  NonCopyable() = default;
  ~NonCopyable() = default;

public:
  NonCopyable(const NonCopyable&) = delete;
  NonCopyable& operator=(const NonCopyable&) = delete;
};

}  // namespace plat
