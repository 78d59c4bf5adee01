// Functions looked up at run time in shared libraries, so that the system can
// use calls that only newer systems have and fall back when they are missing.
#pragma once

namespace plat {

// A dlopen handle, closed by the destructor.
class DynLibrary {
public:
  DynLibrary() = default;
  ~DynLibrary() { close(); }
  DynLibrary(const DynLibrary&) = delete;
  DynLibrary& operator=(const DynLibrary&) = delete;

  // Closes a held handle first; loads with lazy binding and global symbols.
  bool open(const char* fileName);
  void close();
  void* symbol(const char* name) const;
  bool isOpen() const { return handle_ != nullptr; }

private:
  void* handle_ = nullptr;
};

// A function found by a list of libraries ("c[6,7]": libc.so.6, then
// libc.so.7; "m": libm.so; a path is opened unchanged; entries separated by
// ',') and a list of alternative symbol names. The function is null when no
// library has any of the names; then no library stays open.
class DynFn {
public:
  DynFn(const char* librarySpec, const char* symbols, bool raw = false);
  ~DynFn() { close(); }
  DynFn(const DynFn&) = delete;
  DynFn& operator=(const DynFn&) = delete;

  void* get() const { return function_; }
  template <typename F>
  F as() const {
    return reinterpret_cast<F>(function_);
  }
  explicit operator bool() const { return function_ != nullptr; }

  void close();

private:
  bool tryFile(const char* file, const char* symbols);

  void* function_ = nullptr;
  DynLibrary library_;
};

}  // namespace plat
