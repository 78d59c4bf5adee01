// Base64 coding for the XML module, into a buffer that the coder reuses.
#pragma once

#include "xml/XmlNode.h"

class XmlBase64 {
public:
  XmlBase64() = default;
  XmlBase64(const XmlBase64&) = delete;
  XmlBase64& operator=(const XmlBase64&) = delete;
  ~XmlBase64() { release(); }

  // Room for the encoded text of n bytes, its NUL and (formatted) line feeds.
  static int encodedLength(int n, bool formatted);
  // The text lives in the coder's buffer; formatted adds a line feed after
  // every 72 characters of full groups.
  const char* encode(const unsigned char* data, int n, bool formatted = false);
  // Decoded size of the text; codes 17 (length not a multiple of 4, size still
  // given) and 18 (illegal character, size 0).
  static int decodedSize(const char* text, XmlError* code = nullptr);
  // Decodes into the caller's buffer of `length` bytes.
  static bool decode(const char* text, unsigned char* buffer, int length, XmlError* code = nullptr);
  // Decodes into the coder's buffer; null on failure or when there is nothing.
  const unsigned char* decode(const char* text, int* size = nullptr, XmlError* code = nullptr);
  void release();

private:
  void reserve(int size);

  unsigned char* buffer_ = nullptr;
  int capacity_ = 0;
};
