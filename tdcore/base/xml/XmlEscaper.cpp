/*
 * Escapes text for XML. It builds the escaped copy in a std::string, then copies it with its NUL
 * into a heap buffer that the escaper keeps and grows only when too small. escapeUtf8 first
 * repairs invalid UTF-8. Null text gives the empty text.
 */
#include "xml/XmlEscaper.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "plat/Exception.h"
#include "plat/Utf8.h"
#include "xml/XmlInternal.h"

const char* XmlEscaper::escape(const char* text) {
  std::string out;
  xmlimpl::appendEscaped(out, text);
  size_t need = out.size() + 1;
  PLAT_ASSERT(need < 0x7FFFFFFF);
  if (!buffer_ || static_cast<size_t>(capacity_) < need) {
    free(buffer_);
    buffer_ = static_cast<char*>(xmlimpl::alloc(need));
    capacity_ = static_cast<int>(need);
  }
  memcpy(buffer_, out.c_str(), need);
  return buffer_;
}

const char* XmlEscaper::escapeUtf8(const char* text) {
  if (!text || plat::isValidUtf8(text))
    return escape(text);
  plat::String repaired = plat::utf8Sanitize(text);
  return escape(repaired.c_str());
}

void XmlEscaper::release() {
  free(buffer_);
  buffer_ = nullptr;
  capacity_ = 0;
}
