// Escaping of text for XML and markup: the five special characters written as
// entities, into a buffer that the escaper reuses between calls.
#pragma once

class XmlEscaper {
public:
  XmlEscaper() = default;
  XmlEscaper(const XmlEscaper&) = delete;
  XmlEscaper& operator=(const XmlEscaper&) = delete;
  ~XmlEscaper() { release(); }

  // The escaped text; it lives in the escaper until the next call or release.
  // A null text gives the empty text.
  const char* escape(const char* text);
  // As escape, after invalid UTF-8 has been replaced by U+FFFD.
  const char* escapeUtf8(const char* text);
  void release();

private:
  char* buffer_ = nullptr;
  int capacity_ = 0;
};
