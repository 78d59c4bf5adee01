// The root of every error the system throws, the system-error classes, the
// assertion object and the fatal assertion report.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#if defined(__GNUC__)
#define PLAT_PRINTF(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define PLAT_PRINTF(fmtIndex, firstArg)
#endif

namespace plat {

// An error with a fixed message of at most 255 bytes of UTF-8 and a type name.
// Building, copying and throwing one never allocates.
class Exception {
public:
  static constexpr int kTextSize = 256;

  explicit Exception(const char* message);
  // printf-style; the leading int only selects this form (callers pass 1).
  Exception(int, const char* format, ...) PLAT_PRINTF(3, 4);
  virtual ~Exception();

  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;

  const char* message() const { return message_; }
  const char* str() const { return message_; }
  const char* typeName() const { return typeName_; }

  // "[type] message" (the type part only when there is one), or the default
  // text in place of an empty message; at most 255 bytes.
  static void describe(char (&out)[kTextSize], const Exception& e, const char* dflt);
  static std::string describe(const Exception& e, const char* dflt = "");

  // Type names look like "class" or "class/detail".
  bool isType(const char* cls) const;
  std::string typeClass() const;
  bool hasSubtype() const;

protected:
  Exception();
  void setTypeName(const char* name);
  void appendMessage(const char* text);
  void appendMessageVf(const char* format, va_list args);

  char message_[kTextSize];
  char typeName_[kTextSize];
};

class ExceptionFmt : public Exception {
public:
  explicit ExceptionFmt(const char* format, ...) PLAT_PRINTF(2, 3);
};

// A failed system call: the call's name, the system's text for the error
// number and the number; type name "System/<number>".
class SystemException : public Exception {
public:
  SystemException(const char* call, int error);

  int error() const { return error_; }
  void setError(int error);

protected:
  SystemException();

  int error_ = 0;
};

class SystemExceptionFmt : public SystemException {
public:
  SystemExceptionFmt(const char* format, int error, ...) PLAT_PRINTF(2, 4);
};

// A failed library call; the error number is the current errno.
class StdlibException : public SystemException {
public:
  explicit StdlibException(const char* format, ...) PLAT_PRINTF(2, 3);
};

// A wait that ran out of time; type name "TimedOut".
class TimedOut : public Exception {
public:
  explicit TimedOut(const char* message = "Timed out") : Exception(message) { setTypeName("TimedOut"); }
};

// A failed internal check: "Assertion '<expression>' failed at <file>:<line>".
class AssertionFail : public Exception {
public:
  AssertionFail(const char* expression, const char* file, int line);

  // Appends ": " and the formatted detail to the message.
  AssertionFail& withMsg(const char* format, ...) PLAT_PRINTF(2, 3);

  const char* expression() const { return expression_; }
  const char* file() const { return file_; }
  int line() const { return line_; }

private:
  const char* expression_;
  const char* file_;
  int line_;
};

// The fatal report: standard error, the "Assertion" log with a back trace,
// then abort. A second report while one is under way aborts at once.
[[noreturn]] void assertionFailed(const AssertionFail& failure);

// Logs "Warning: <message>" at level 0 on the "Assertion" log; never throws.
void assertionWarning(const Exception& e) noexcept;

// The back trace of the calling thread as text lines, for the fatal report.
// The OS layer installs it; without one the report has no stack lines.
using BacktraceProvider = std::vector<std::string> (*)();
void setBacktraceProvider(BacktraceProvider provider);

// Called by the fatal report before it aborts, so that queued log messages
// still leave the process.
using AssertionFlushHook = void (*)();
void setAssertionFlushHook(AssertionFlushHook hook);

}  // namespace plat

// Fatal check: reports and aborts when the condition is false.
#define PLAT_ASSERT(cond)                                                       \
  do {                                                                          \
    if (!(cond)) [[unlikely]]                                                   \
      ::plat::assertionFailed(::plat::AssertionFail(#cond, __FILE__, __LINE__)); \
  } while (0)

// Fatal check with a printf-style detail after the standard text.
#define PLAT_ASSERT_MSG(cond, ...)                                                         \
  do {                                                                                     \
    if (!(cond)) [[unlikely]]                                                              \
      ::plat::assertionFailed(::plat::AssertionFail(#cond, __FILE__, __LINE__).withMsg(__VA_ARGS__)); \
  } while (0)

// Check that throws the AssertionFail as an ordinary exception.
#define PLAT_ASSERT_THROW(cond)                                   \
  do {                                                            \
    if (!(cond)) [[unlikely]]                                     \
      throw ::plat::AssertionFail(#cond, __FILE__, __LINE__);     \
  } while (0)
