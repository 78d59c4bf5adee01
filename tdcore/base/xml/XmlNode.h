// A small lenient XML parser and tree: documents are read whole into reference-
// counted nodes, problems are reported as numbered codes with a line and column,
// and trees can be read, edited and written back as text.
#pragma once

#include <cstddef>

// Result codes of parsing, writing and Base64 decoding; 0 to 2 are successes.
enum XmlError {
  XmlErrorNone = 0,
  XmlErrorMissingEndTag = 1,
  XmlErrorNoXmlTagFound = 2,
  XmlErrorEmpty = 3,
  XmlErrorMissingTagName = 4,
  XmlErrorMissingEndTagName = 5,
  XmlErrorUnmatchedEndTag = 6,
  XmlErrorUnmatchedEndClearTag = 7,
  XmlErrorUnexpectedToken = 8,
  XmlErrorNoElements = 9,
  XmlErrorFileNotFound = 10,
  XmlErrorFirstTagNotFound = 11,
  XmlErrorUnknownCharacterEntity = 12,
  XmlErrorCharacterCodeAbove255 = 13,
  XmlErrorCharConversionError = 14,
  XmlErrorCannotOpenWriteFile = 15,
  XmlErrorCannotWriteFile = 16,
  XmlErrorBase64DataSizeIsNotMultipleOf4 = 17,
  XmlErrorBase64DecodeIllegalCharacter = 18,
  XmlErrorBase64DecodeTruncatedData = 19,
  XmlErrorBase64DecodeBufferTooSmall = 20,
};

enum XmlEncoding {
  XmlEncodingError = 0,
  XmlEncodingUtf8 = 1,
  XmlEncodingAscii = 2,  // single-byte, ISO-8859-1
  XmlEncodingShiftJis = 3,
  XmlEncodingGb2312 = 4,
  XmlEncodingBig5 = 5,
  XmlEncodingGbk = 6,
};

struct XmlResults {
  XmlError error = XmlErrorNone;
  int line = 0;
  int column = 0;
};

// An attribute as seen through the node interface; the texts belong to the node.
// The value is null for an attribute written without "=".
struct XmlAttribute {
  const char* name = nullptr;
  const char* value = nullptr;
};

// A part kept unparsed (CDATA, comment, DOCTYPE, PRE): its content and the
// opening and closing marks. The content belongs to the node.
struct XmlClear {
  const char* text = nullptr;
  const char* openTag = nullptr;
  const char* closeTag = nullptr;
};

// Kinds of the entries of the order array and of the content view.
enum XmlElementType {
  XmlNodeChild = 0,
  XmlNodeAttribute = 1,
  XmlNodeText = 2,
  XmlNodeClear = 3,
  XmlNodeEmpty = 4,
};

struct XmlNodeData;
struct XmlNodeContents;

// Handle of a node record; the null handle is the one empty node. Copies share
// the record (reference counted); a tree belongs to one thread.
class XmlNode {
public:
  XmlNode() = default;
  XmlNode(const XmlNode& other);
  XmlNode(XmlNode&& other) noexcept;
  XmlNode& operator=(const XmlNode& other);
  XmlNode& operator=(XmlNode&& other) noexcept;
  ~XmlNode();

  // Parsing. A null results pointer is allowed.
  static XmlNode parse(const char* text, const char* firstTag = nullptr,
                       XmlResults* results = nullptr);
  static XmlNode parseFile(const char* path, const char* firstTag = nullptr,
                           XmlResults* results = nullptr);
  // Prints the problem and ends the process with status 255 on any code but 0.
  static XmlNode openFileOrExit(const char* path, const char* firstTag = nullptr);

  // Process-wide options; returns 1 (and keeps the encoding) for an encoding
  // outside 1 to 6, else 0. The three flags are set in both cases.
  static int setGlobalOptions(XmlEncoding encoding = XmlEncodingUtf8, bool skipOnlyUtf8Bom = true,
                              bool dropWhiteSpace = true, bool mergeCommentsInText = true);
  static XmlEncoding guessEncoding(const void* buffer, size_t length, bool useDeclaration = true);
  static const char* errorText(XmlError code);
  static const char* version();
  // Decodes the entities of `length` bytes of text into a heap text (free with
  // xmlFree); null with code 12 or 13 in `code` on failure.
  static char* decodeEntities(const char* text, int length, XmlError* code);

  // Writing. toText returns a heap text (free with xmlFree), null for the empty node.
  char* toText(bool format = true, int* size = nullptr) const;
  XmlError writeToFile(const char* path, const char* encodingName = nullptr,
                       bool format = true) const;

  // Identity.
  const char* name() const;
  XmlNode parent() const;
  bool isEmpty() const { return d_ == nullptr; }
  bool isDeclaration() const;
  static XmlNode emptyNode() { return XmlNode(); }

  // Counts.
  int childCount() const;
  int childCount(const char* name) const;
  int textCount() const;
  int clearCount() const;
  int attributeCount() const;
  int elementCount() const;

  // Children (names compared ignoring case).
  XmlNode childAt(int i) const;
  XmlNode child(const char* name, int* index) const;
  XmlNode child(const char* name, int j = 0) const;
  XmlNode childWithAttribute(const char* name, const char* attributeName,
                             const char* attributeValue = nullptr, int* index = nullptr) const;
  XmlNode childByPath(const char* path, bool create = false, char separator = '/');

  // Attributes.
  const char* attribute(const char* name, int* index) const;
  const char* attribute(const char* name, int j = 0) const;
  bool isAttributeSet(const char* name) const;
  XmlAttribute attributeAt(int i) const;
  const char* attributeName(int i) const;
  const char* attributeValue(int i) const;

  // Texts and clear parts.
  const char* text(int i = 0) const;
  XmlClear clear(int i = 0) const;
  int indexOfText(const char* text) const;
  int indexOfClear(const char* text) const;

  // Content view: attributes first, then the content in document order.
  XmlNodeContents element(int i) const;

  // Positions in the order array; -1 when there is no such entry.
  int positionOfText(int i = 0) const;
  int positionOfText(const char* text) const;
  int positionOfClear(int i = 0) const;
  int positionOfClear(const char* text) const;
  int positionOfClear(const XmlClear& clear) const;
  int positionOfChild(int i = 0) const;
  int positionOfChild(const XmlNode& node) const;
  int positionOfChild(const char* name, int j = 0) const;

  // Building. Positions: -1 (or past the end) appends.
  static XmlNode createTopNode(const char* name, bool isDeclaration = false);
  static XmlNode createTopNodeOwned(char* name, bool isDeclaration = false);
  XmlNode addChild(const char* name, bool isDeclaration = false, int position = -1);
  XmlNode addChildOwned(char* name, bool isDeclaration = false, int position = -1);
  XmlNode addChild(XmlNode node, int position = -1);
  XmlAttribute addAttribute(const char* name, const char* value);
  XmlAttribute addAttributeOwned(char* name, char* value);
  const char* addText(const char* text, int position = -1);
  const char* addTextOwned(char* text, int position = -1);
  XmlClear addClear(const char* text, const char* openTag = nullptr,
                    const char* closeTag = nullptr, int position = -1);
  XmlClear addClearOwned(char* text, const char* openTag = nullptr, const char* closeTag = nullptr,
                         int position = -1);
  XmlNode deepCopy() const;

  // Changing.
  const char* updateName(const char* name);
  const char* updateNameOwned(char* name);
  XmlAttribute updateAttribute(const char* value, const char* name = nullptr, int i = 0);
  XmlAttribute updateAttributeOwned(char* value, char* name = nullptr, int i = 0);
  XmlAttribute updateAttribute(const char* value, const char* name, const char* oldName);
  XmlAttribute updateAttributeOwned(char* value, char* name, const char* oldName);
  const char* updateText(const char* text, int i = 0);
  const char* updateTextOwned(char* text, int i = 0);
  const char* updateText(const char* text, const char* oldText);
  const char* updateTextOwned(char* text, const char* oldText);
  XmlClear updateClear(const char* text, int i = 0);
  XmlClear updateClearOwned(char* text, int i = 0);
  XmlClear updateClear(const char* text, const char* oldText);
  XmlClear updateClear(const char* text, const XmlClear& oldClear);

  // Deleting.
  void deleteAttribute(int i = 0);
  void deleteAttribute(const char* name);
  void deleteAttribute(const XmlAttribute& attribute);
  void deleteText(int i = 0);
  void deleteText(const char* text);
  void deleteClear(int i = 0);
  void deleteClear(const char* text);
  void deleteClear(const XmlClear& clear);
  void deleteNodeContent();

  bool operator==(const XmlNode& other) const { return d_ == other.d_; }

private:
  explicit XmlNode(XmlNodeData* d);  // takes one reference
  friend struct XmlNodeData;
  friend class XmlParser;
  friend class XmlWriter;

  XmlNodeData* d_ = nullptr;
};

struct XmlNodeContents {
  XmlElementType type = XmlNodeEmpty;
  XmlNode child;
  XmlAttribute attribute;
  const char* text = nullptr;
  XmlClear clear;
};

// Frees a text returned by the module (null is fine).
void xmlFree(void* text);
// Heap copy of `length` bytes of text (-1: up to the NUL), NUL-terminated; null for null.
char* xmlStringDup(const char* text, int length = -1);

// Converters: the default for a null or empty text (xmlToText only for null).
int xmlToInt(const char* text, int defaultValue = 0);
long long xmlToLong(const char* text, long long defaultValue = 0);
double xmlToDouble(const char* text, double defaultValue = 0.0);
const char* xmlToText(const char* text, const char* defaultValue = "");
char xmlToChar(const char* text, char defaultValue = '\0');
