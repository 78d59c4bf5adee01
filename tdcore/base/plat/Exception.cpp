/*
 * Builds exception messages and type tags in fixed-size character arrays. The type tag is a class,
 * optionally followed by "/subtype"; isType and typeClass compare on that slash. SystemException
 * tags are "System/<errno>" and add the system's error text. Assertion failures are printed to
 * stderr, logged with an optional backtrace and flush hook, and then the process aborts.
 */
#include "plat/Exception.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plat/LogSrc.h"
#include "plat/StrUtil.h"

namespace plat {

namespace {

LogSrc assertionLog("Assertion");

BacktraceProvider backtraceProvider = nullptr;
AssertionFlushHook assertionFlushHook = nullptr;
volatile bool reportUnderWay = false;

// The system's text for an error number: glibc's GNU strerror_r returns a
// pointer that may or may not be the buffer; the XSI form returns an int.
[[maybe_unused]] const char* errorText(int rc, const char* buf) { return rc == 0 ? buf : nullptr; }
[[maybe_unused]] const char* errorText(const char* text, const char*) { return text; }

}  // namespace

Exception::Exception() {
  message_[0] = '\0';
  typeName_[0] = '\0';
}

Exception::Exception(const char* message) : Exception() {
  strAppend(message_, sizeof message_, message);
}

// The unnamed int only selects this printf-style overload over the plain-message constructor.
Exception::Exception(int, const char* format, ...) : Exception() {
  va_list args;
  va_start(args, format);
  strAppendVf(message_, sizeof message_, format, args);
  va_end(args);
}

Exception::~Exception() = default;

void Exception::setTypeName(const char* name) {
  typeName_[0] = '\0';
  strAppend(typeName_, sizeof typeName_, name);
}

void Exception::appendMessage(const char* text) { strAppend(message_, sizeof message_, text); }

void Exception::appendMessageVf(const char* format, va_list args) {
  strAppendVf(message_, sizeof message_, format, args);
}

// Produces "[type] message"; dflt is used when the message is empty.
void Exception::describe(char (&out)[kTextSize], const Exception& e, const char* dflt) {
  out[0] = '\0';
  if (e.typeName_[0])
    strAppendf(out, sizeof out, "[%s] ", e.typeName_);
  strAppend(out, sizeof out, e.message_[0] ? e.message_ : dflt);
}

std::string Exception::describe(const Exception& e, const char* dflt) {
  char out[kTextSize];
  describe(out, e, dflt);
  return out;
}

// Example: "System" matches "System" and "System/0" but not "SystemX", because the byte after the
// prefix must be NUL or '/'.
bool Exception::isType(const char* cls) const {
  if (!cls)
    return false;
  size_t n = strlen(cls);
  return strncmp(typeName_, cls, n) == 0 && (typeName_[n] == '\0' || typeName_[n] == '/');
}

std::string Exception::typeClass() const {
  const char* slash = strchr(typeName_, '/');
  return slash ? std::string(typeName_, slash) : std::string(typeName_);
}

bool Exception::hasSubtype() const { return strchr(typeName_, '/') != nullptr; }

ExceptionFmt::ExceptionFmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  appendMessageVf(format, args);
  va_end(args);
}

SystemException::SystemException() = default;

SystemException::SystemException(const char* call, int error) : Exception(call) { setError(error); }

// Replaces the type tag and appends ": ", the error text and " (<error>)". Example: call "read"
// with error 0 gives "read: Success (0)" and the type "System/0".
void SystemException::setError(int error) {
  error_ = error;
  typeName_[0] = '\0';
  strAppendf(typeName_, sizeof typeName_, "System/%d", error);
  if (message_[0])
    appendMessage(": ");
  if (error == 0) {
    appendMessage("Success");
  } else {
    char buf[128] = "";
    const char* text = errorText(strerror_r(error, buf, sizeof buf), buf);
    appendMessage(text && *text ? text : "Unknown error");
  }
  strAppendf(message_, sizeof message_, " (%d)", error);
}

SystemExceptionFmt::SystemExceptionFmt(const char* format, int error, ...) {
  va_list args;
  va_start(args, error);
  appendMessageVf(format, args);
  va_end(args);
  setError(error);
}

StdlibException::StdlibException(const char* format, ...) {
  // errno is read before any formatting, which could change it.
  int error = errno;
  va_list args;
  va_start(args, format);
  appendMessageVf(format, args);
  va_end(args);
  setError(error);
}

AssertionFail::AssertionFail(const char* expression, const char* file, int line)
    : expression_(expression), file_(file), line_(line) {
  strAppendf(message_, sizeof message_, "Assertion '%s' failed at %s:%d", expression ? expression : "",
             file ? file : "", line);
  setTypeName("AssertionFail");
}

AssertionFail& AssertionFail::withMsg(const char* format, ...) {
  appendMessage(": ");
  va_list args;
  va_start(args, format);
  appendMessageVf(format, args);
  va_end(args);
  return *this;
}

void setBacktraceProvider(BacktraceProvider provider) { backtraceProvider = provider; }

void setAssertionFlushHook(AssertionFlushHook hook) { assertionFlushHook = hook; }

// The flag turns a second failure raised while reporting, from the log or a hook, into an
// immediate abort instead of recursion. The message goes to stderr first so it survives a failing
// logger, and logging exceptions are swallowed so that abort is always reached.
void assertionFailed(const AssertionFail& failure) {
  if (reportUnderWay)
    abort();
  reportUnderWay = true;
  fprintf(stderr, "%s\n", failure.message());
  fflush(stderr);
  try {
    assertionLog.error("%s", failure.message());
    if (backtraceProvider) {
      for (const std::string& line : backtraceProvider())
        assertionLog.error("stacktrace: %s", line.c_str());
    }
    if (assertionFlushHook)
      assertionFlushHook();
  } catch (...) {
  }
  abort();
}

// Logs only; a throwing logger is ignored so the noexcept promise holds.
void assertionWarning(const Exception& e) noexcept {
  try {
    assertionLog.error("Warning: %s", e.message());
  } catch (...) {
  }
}

}  // namespace plat
