// Internals shared by the XML module's sources: node records, the process-wide
// options, character stepping and the allocator.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "xml/XmlNode.h"

namespace xmlimpl {

struct Options {
  XmlEncoding encoding = XmlEncodingUtf8;
  bool skipOnlyUtf8Bom = true;
  bool dropWhiteSpace = true;
  bool mergeCommentsInText = true;
  const unsigned char* lengthTable = nullptr;
};
Options& options();

// The character-length table of an encoding (1 to 6).
const unsigned char* lengthTableFor(XmlEncoding encoding);

// Length of the character at p by the current table, never stepping over a NUL
// (0 at the NUL itself).
inline int charLength(const char* p) {
  const unsigned char* table = options().lengthTable;
  int n = table[static_cast<unsigned char>(*p)];
  for (int k = 1; k < n; ++k)
    if (p[k] == '\0')
      return k;
  return n;
}

// The same, bounded by the bytes left before `end` (at least 1 when p < end).
inline int charLength(const char* p, const char* end) {
  int n = options().lengthTable[static_cast<unsigned char>(*p)];
  if (n < 1)
    n = 1;
  if (n > end - p)
    n = static_cast<int>(end - p);
  return n;
}

// Allocation of the module; exhausted memory is a fatal assertion.
void* alloc(size_t size);
char* dupText(const char* text, size_t length);

bool isXmlBlank(char c);

// Encodes a character of the entity table as its entity, or returns null.
const char* entityFor(char c);

// Appends the escaped form of text to out.
void appendEscaped(std::string& out, const char* text);

}  // namespace xmlimpl

struct XmlClearData {
  char* text = nullptr;
  const char* openTag = nullptr;
  const char* closeTag = nullptr;
};

struct XmlAttributeData {
  char* name = nullptr;
  char* value = nullptr;
};

struct XmlNodeData {
  char* name = nullptr;
  bool isDeclaration = false;
  XmlNodeData* parent = nullptr;
  std::vector<XmlNodeData*> children;  // each holds one reference
  std::vector<char*> texts;
  std::vector<XmlClearData> clears;
  std::vector<XmlAttributeData> attributes;
  std::vector<int> order;  // index * 4 + kind
  int refCount = 0;

  // Releases names, texts, clear parts, attributes and the order array, and
  // drops the references to the children (iteratively, so deep trees are fine).
  void releaseContent();
  static void addRef(XmlNodeData* d) {
    if (d)
      ++d->refCount;
  }
  static void release(XmlNodeData* d);
  static XmlNode handle(XmlNodeData* d);  // a new handle that takes a reference

  // Inserts an entry of kind at position (clamped) and returns the index in
  // its own array.
  int insertOrder(int kind, int position);
  void removeOrder(int kind, int index);
  void shrink();
};
