/*
 * A reference-counted XML tree. XmlNode handles point at XmlNodeData records, and each record
 * keeps its children, texts, clear parts and attributes in separate arrays. An order array
 * interleaves the children, texts and clear parts by position. Each handle and each parent's
 * children array holds one reference, and a record is deleted when its count reaches zero, with a
 * work list walking the subtree. Building and updating calls come in copying forms and Owned
 * forms; the Owned forms take ownership of strings and free them when they refuse the call.
 * Process-wide options choose the character-length table that text scanning steps by.
 */
#include "xml/XmlNode.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "plat/Exception.h"
#include "xml/XmlInternal.h"

namespace xmlimpl {

namespace {

const unsigned char* buildTable(XmlEncoding encoding) {
  // One 256-entry table per encoding slot, built once on first use; byte 0 maps to 0 so that
  // charLength stops at the terminator.
  static unsigned char tables[7][256];
  unsigned char* t = tables[encoding];
  for (int c = 0; c < 256; ++c) {
    int n = 1;
    switch (encoding) {
      case XmlEncodingUtf8:
        // UTF-8 lead bytes C2–DF start 2-byte characters, E0–EF 3-byte and F0–F4 4-byte;
        // continuation bytes and invalid leads step a single byte.
        n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 1;
        break;
      case XmlEncodingShiftJis:
        n = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF) ? 2 : 1;
        break;
      case XmlEncodingGb2312:
        n = c >= 0xA1 && c <= 0xF7 ? 2 : 1;
        break;
      case XmlEncodingBig5:
      case XmlEncodingGbk:
        n = c >= 0x81 && c <= 0xFE ? 2 : 1;
        break;
      // Encodings without multibyte lead bytes, ASCII among them, step one byte at a time.
      default:
        n = 1;
        break;
    }
    t[c] = static_cast<unsigned char>(c == 0 ? 0 : n);
  }
  return t;
}

}  // namespace

const unsigned char* lengthTableFor(XmlEncoding encoding) {
  // The tables are built once by this static initializer on the first call. An encoding outside
  // the range checked below gets null, which setGlobalOptions reports as 1.
  static const unsigned char* tables[7] = {
      nullptr,
      buildTable(XmlEncodingUtf8),
      buildTable(XmlEncodingAscii),
      buildTable(XmlEncodingShiftJis),
      buildTable(XmlEncodingGb2312),
      buildTable(XmlEncodingBig5),
      buildTable(XmlEncodingGbk),
  };
  if (encoding < XmlEncodingUtf8 || encoding > XmlEncodingGbk)
    return nullptr;
  return tables[encoding];
}

Options& options() {
  // Created once with the UTF-8 table. Every node and every charLength call share this one object,
  // so setGlobalOptions affects all trees.
  static Options opts = [] {
    Options o;
    o.lengthTable = lengthTableFor(XmlEncodingUtf8);
    return o;
  }();
  return opts;
}

void* alloc(size_t size) {
  // A zero size is raised to 1, so a null from malloc can only mean exhausted memory, which the
  // assertion treats as fatal.
  void* p = malloc(size ? size : 1);
  PLAT_ASSERT(p);
  return p;
}

char* dupText(const char* text, size_t length) {
  // Always NUL-terminated; length 0 gives a fresh empty string.
  char* p = static_cast<char*>(alloc(length + 1));
  if (length)
    memcpy(p, text, length);
  p[length] = '\0';
  return p;
}

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const char* entityFor(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    default: return nullptr;
  }
}

void appendEscaped(std::string& out, const char* text) {
  if (!text)
    return;
  const char* p = text;
  while (*p) {
    // Entity characters are single bytes. Everything else is copied one whole character at a time,
    // so the later bytes of a multibyte character are never tested against the entity table.
    // Because charLength stops at a NUL, a truncated character never reads past the end.
    if (const char* entity = entityFor(*p)) {
      out += entity;
      ++p;
      continue;
    }
    int n = charLength(p);
    out.append(p, static_cast<size_t>(n));
    p += n;
  }
}

}  // namespace xmlimpl

using xmlimpl::dupText;

// ---------------------------------------------------------------------------
// Free texts and converters

void xmlFree(void* text) { free(text); }

char* xmlStringDup(const char* text, int length) {
  if (!text)
    return nullptr;
  // A negative length copies the whole text; otherwise at most length bytes are copied, fewer if a
  // NUL comes first.
  size_t n = length < 0 ? strlen(text) : strnlen(text, static_cast<size_t>(length));
  return dupText(text, n);
}

int xmlToInt(const char* text, int defaultValue) {
  // Only null or empty text gives the default; text with no leading digits gives strtol's 0.
  if (!text || !*text)
    return defaultValue;
  // errno is saved and restored so that ERANGE from an out-of-range value does not reach the
  // caller.
  int saved = errno;
  long v = strtol(text, nullptr, 10);
  errno = saved;
  // Values beyond int are clamped: "3000000000" gives 2147483647 where long is 64 bits, and strtol
  // clamps on its own where long is 32 bits.
  if (v > 2147483647L)
    return 2147483647;
  if (v < -2147483647L - 1)
    return -2147483647 - 1;
  return static_cast<int>(v);
}

long long xmlToLong(const char* text, long long defaultValue) {
  if (!text || !*text)
    return defaultValue;
  int saved = errno;
  // Out-of-range text gives strtoll's LLONG_MAX or LLONG_MIN.
  long long v = strtoll(text, nullptr, 10);
  errno = saved;
  return v;
}

double xmlToDouble(const char* text, double defaultValue) {
  if (!text || !*text)
    return defaultValue;
  return strtod(text, nullptr);
}

const char* xmlToText(const char* text, const char* defaultValue) {
  return text ? text : defaultValue;
}

char xmlToChar(const char* text, char defaultValue) {
  if (!text || !*text)
    return defaultValue;
  // Takes the first byte only, even when it starts a multibyte character.
  return text[0];
}

// ---------------------------------------------------------------------------
// Records

void XmlNodeData::releaseContent() {
  // Frees each string and empties each array, giving back its capacity; the record itself stays
  // allocated and keeps its reference count.
  free(name);
  name = nullptr;
  for (char* t : texts)
    free(t);
  texts.clear();
  texts.shrink_to_fit();
  for (XmlClearData& c : clears)
    free(c.text);
  clears.clear();
  clears.shrink_to_fit();
  for (XmlAttributeData& a : attributes) {
    free(a.name);
    free(a.value);
  }
  attributes.clear();
  attributes.shrink_to_fit();
  order.clear();
  order.shrink_to_fit();
  // The children are moved out first, so this record's array is already empty while they are
  // released. Each child loses its parent link and the reference this record held, and survives
  // only if another reference holds it.
  std::vector<XmlNodeData*> kids;
  kids.swap(children);
  for (XmlNodeData* c : kids) {
    c->parent = nullptr;
    release(c);
  }
}

void XmlNodeData::release(XmlNodeData* d) {
  // A null record, or one still referenced elsewhere, is left alone.
  if (!d || --d->refCount > 0)
    return;
  // Iterative, so that a deep tree never exhausts the stack.
  std::vector<XmlNodeData*> work{d};
  while (!work.empty()) {
    XmlNodeData* x = work.back();
    work.pop_back();
    std::vector<XmlNodeData*> kids;
    // Moving the children out before releaseContent leaves its child loop with nothing to do. No
    // nested release runs, so the stack stays flat at any depth.
    kids.swap(x->children);
    x->releaseContent();
    for (XmlNodeData* c : kids) {
      c->parent = nullptr;
      // A child is queued only when this was its last reference; a child still held by a handle
      // survives as a detached top node.
      if (--c->refCount <= 0)
        work.push_back(c);
    }
    delete x;
  }
}

XmlNode XmlNodeData::handle(XmlNodeData* d) {
  // The XmlNode(XmlNodeData*) constructor adopts a reference without counting one, so the count is
  // raised here first.
  addRef(d);
  return XmlNode(d);
}

int XmlNodeData::insertOrder(int kind, int position) {
  // order holds index * 4 + kind, and for each kind its entries appear in index order 0, 1, 2 and
  // so on; this call keeps that rule. A position outside 0..size means the end.
  int size = static_cast<int>(order.size());
  if (position < 0 || position > size)
    position = size;
  int index = -1;
  // The first entry of the same kind at or after position gives the new index, and that entry and
  // every later one of its kind shift up by one. Example: with order child 0, text 0, child 1,
  // inserting a child at position 1 gives index 1; the old child 1 becomes child 2, and the caller
  // inserts into children at index 1.
  for (int p = position; p < size; ++p) {
    if ((order[p] & 3) == kind) {
      if (index < 0)
        index = order[p] >> 2;
      order[p] += 4;
    }
  }
  // No entry of this kind follows, so the new item goes at the end of its own array.
  if (index < 0) {
    switch (kind) {
      case XmlNodeChild: index = static_cast<int>(children.size()); break;
      case XmlNodeText: index = static_cast<int>(texts.size()); break;
      default: index = static_cast<int>(clears.size()); break;
    }
  }
  order.insert(order.begin() + position, index * 4 + kind);
  return index;
}

void XmlNodeData::removeOrder(int kind, int index) {
  // Erases the entry for (kind, index) and lowers every later index of the same kind by one,
  // matching the erase the caller makes in that kind's array; entries of other kinds keep their
  // values.
  int entry = index * 4 + kind;
  for (size_t p = 0; p < order.size();) {
    if (order[p] == entry) {
      order.erase(order.begin() + static_cast<long>(p));
      // After an erase the next entry has moved into p, so p is not advanced.
      continue;
    }
    if ((order[p] & 3) == kind && (order[p] >> 2) > index)
      order[p] -= 4;
    ++p;
  }
}

void XmlNodeData::shrink() {
  children.shrink_to_fit();
  texts.shrink_to_fit();
  clears.shrink_to_fit();
  attributes.shrink_to_fit();
  order.shrink_to_fit();
}

// ---------------------------------------------------------------------------
// Handles

XmlNode::XmlNode(XmlNodeData* d) : d_(d) {}

XmlNode::XmlNode(const XmlNode& other) : d_(other.d_) { XmlNodeData::addRef(d_); }

XmlNode::XmlNode(XmlNode&& other) noexcept : d_(std::exchange(other.d_, nullptr)) {}

XmlNode& XmlNode::operator=(const XmlNode& other) {
  // Assigning a handle to the same record changes nothing; otherwise the new reference is taken
  // before the old one is dropped.
  if (d_ != other.d_) {
    XmlNodeData::addRef(other.d_);
    XmlNodeData* old = std::exchange(d_, other.d_);
    XmlNodeData::release(old);
  }
  return *this;
}

XmlNode& XmlNode::operator=(XmlNode&& other) noexcept {
  if (this != &other) {
    // The other handle is left empty, and the old record loses this handle's reference, which may
    // delete it.
    XmlNodeData* old = std::exchange(d_, std::exchange(other.d_, nullptr));
    XmlNodeData::release(old);
  }
  return *this;
}

XmlNode::~XmlNode() { XmlNodeData::release(d_); }

const char* XmlNode::version() { return "v1.0"; }

const char* XmlNode::errorText(XmlError code) {
  switch (code) {
    case XmlErrorNone: return "No error";
    case XmlErrorMissingEndTag: return "Warning: Unmatched end tag";
    case XmlErrorNoXmlTagFound: return "Warning: No XML tag found";
    case XmlErrorEmpty: return "Error: No XML data";
    case XmlErrorMissingTagName: return "Error: Missing start tag name";
    case XmlErrorMissingEndTagName: return "Error: Missing end tag name";
    case XmlErrorUnmatchedEndTag: return "Error: Unmatched end tag";
    case XmlErrorUnmatchedEndClearTag: return "Error: Unmatched clear tag end";
    case XmlErrorUnexpectedToken: return "Error: Unexpected token found";
    case XmlErrorNoElements: return "Error: No elements found";
    case XmlErrorFileNotFound: return "Error: File not found";
    case XmlErrorFirstTagNotFound: return "Error: First Tag not found";
    case XmlErrorUnknownCharacterEntity: return "Error: Unknown character entity";
    case XmlErrorCharacterCodeAbove255:
      return "Error: Character code above 255 is forbidden in MultiByte char mode.";
    case XmlErrorCharConversionError:
      return "Error: unable to convert between WideChar and MultiByte chars";
    case XmlErrorCannotOpenWriteFile: return "Error: unable to open file for writing";
    case XmlErrorCannotWriteFile: return "Error: cannot write into file";
    case XmlErrorBase64DataSizeIsNotMultipleOf4:
      return "Warning: Base64-string length is not a multiple of 4";
    case XmlErrorBase64DecodeIllegalCharacter:
      return "Error: Base64-string contains an illegal character";
    case XmlErrorBase64DecodeTruncatedData: return "Warning: Base64-string is truncated";
    case XmlErrorBase64DecodeBufferTooSmall:
      return "Error: Base64 decode output buffer is too small";
  }
  // Any value not listed gives "Unknown".
  return "Unknown";
}

int XmlNode::setGlobalOptions(XmlEncoding encoding, bool skipOnlyUtf8Bom, bool dropWhiteSpace,
                              bool mergeCommentsInText) {
  // The three flags are stored even when the encoding is rejected. The encoding and its length
  // table change only when the table exists; a rejected encoding returns 1 and keeps the previous
  // ones.
  xmlimpl::Options& o = xmlimpl::options();
  o.skipOnlyUtf8Bom = skipOnlyUtf8Bom;
  o.dropWhiteSpace = dropWhiteSpace;
  o.mergeCommentsInText = mergeCommentsInText;
  const unsigned char* table = xmlimpl::lengthTableFor(encoding);
  if (!table)
    return 1;
  o.encoding = encoding;
  o.lengthTable = table;
  return 0;
}

// ---------------------------------------------------------------------------
// Identity and counts

const char* XmlNode::name() const { return d_ ? d_->name : nullptr; }

XmlNode XmlNode::parent() const {
  // A top node or a detached one has no parent and gives an empty handle.
  if (!d_ || !d_->parent)
    return XmlNode();
  return XmlNodeData::handle(d_->parent);
}

bool XmlNode::isDeclaration() const { return d_ && d_->isDeclaration; }

int XmlNode::childCount() const { return d_ ? static_cast<int>(d_->children.size()) : 0; }

namespace {

bool sameName(const char* a, const char* b) {
  // Names compare case-insensitively, and a null name matches only another null.
  if (!a || !b)
    return a == b;
  return strcasecmp(a, b) == 0;
}

}  // namespace

int XmlNode::childCount(const char* name) const {
  if (!d_)
    return 0;
  // A null name counts every child.
  if (!name)
    return childCount();
  int n = 0;
  for (XmlNodeData* c : d_->children)
    if (sameName(c->name, name))
      ++n;
  return n;
}

int XmlNode::textCount() const { return d_ ? static_cast<int>(d_->texts.size()) : 0; }
int XmlNode::clearCount() const { return d_ ? static_cast<int>(d_->clears.size()) : 0; }
int XmlNode::attributeCount() const { return d_ ? static_cast<int>(d_->attributes.size()) : 0; }
int XmlNode::elementCount() const {
  if (!d_)
    return 0;
  return static_cast<int>(d_->children.size() + d_->attributes.size() + d_->texts.size() +
                          d_->clears.size());
}

// ---------------------------------------------------------------------------
// Children

XmlNode XmlNode::childAt(int i) const {
  if (!d_ || i < 0 || i >= childCount())
    return XmlNode();
  return XmlNodeData::handle(d_->children[i]);
}

XmlNode XmlNode::child(const char* name, int* index) const {
  if (!d_)
    return XmlNode();
  // *index is where the search starts, and on a match it is set just past that match, so repeated
  // calls walk the matches. With children a, b, a and name "a", the calls return a at 0 (index 1),
  // then a at 2 (index 3), then empty. A null name matches any child.
  int i = index ? *index : 0;
  if (i < 0)
    i = 0;
  for (int n = childCount(); i < n; ++i) {
    if (!name || sameName(d_->children[i]->name, name)) {
      if (index)
        *index = i + 1;
      return XmlNodeData::handle(d_->children[i]);
    }
  }
  return XmlNode();
}

XmlNode XmlNode::child(const char* name, int j) const {
  if (!d_)
    return XmlNode();
  // A negative j gives the last match.
  if (j < 0) {
    for (int i = childCount() - 1; i >= 0; --i)
      if (!name || sameName(d_->children[i]->name, name))
        return XmlNodeData::handle(d_->children[i]);
    return XmlNode();
  }
  int index = 0;
  XmlNode found;
  // child is called j + 1 times, each call starting past the previous match, so j counts matches
  // from 0. With a, b, a and j = 1, the second call returns the a at 2. An early empty result ends
  // the loop.
  do {
    found = child(name, &index);
  } while (j-- > 0 && !found.isEmpty());
  return found;
}

XmlNode XmlNode::childWithAttribute(const char* name, const char* attributeName,
                                    const char* attributeValue, int* index) const {
  if (!d_)
    return XmlNode();
  int i = index ? *index : 0;
  if (i < 0)
    i = 0;
  for (int n = childCount(); i < n; ++i) {
    XmlNodeData* c = d_->children[i];
    // A null name accepts any child name. A null attributeValue accepts any value; otherwise the
    // value must match case-insensitively.
    if (name && !sameName(c->name, name))
      continue;
    for (const XmlAttributeData& a : c->attributes) {
      if (!sameName(a.name, attributeName))
        continue;
      if (attributeValue && !(a.value && strcasecmp(a.value, attributeValue) == 0))
        continue;
      if (index)
        *index = i + 1;
      return XmlNodeData::handle(c);
    }
  }
  return XmlNode();
}

XmlNode XmlNode::childByPath(const char* path, bool create, char separator) {
  // An empty handle or a null path gives this handle back unchanged.
  if (!d_ || !path)
    return *this;
  XmlNode current = *this;
  const char* p = path;
  while (*p) {
    // Runs of separators are skipped, so with '/' the path "a//b/" walks the same nodes as "a/b".
    while (*p == separator)
      ++p;
    if (!*p)
      break;
    const char* e = strchr(p, separator);
    if (!e)
      e = p + strlen(p);
    char* part = dupText(p, static_cast<size_t>(e - p));
    // At each level the first child with that name is taken.
    XmlNode next = current.child(part, 0);
    if (next.isEmpty()) {
      if (!create) {
        free(part);
        return XmlNode();
      }
      // The new child takes ownership of part, so part is freed only on the other branches.
      next = current.addChildOwned(part, false, -1);
    } else {
      free(part);
    }
    current = next;
    p = e;
  }
  return current;
}

// ---------------------------------------------------------------------------
// Attributes

const char* XmlNode::attribute(const char* name, int* index) const {
  if (!d_)
    return nullptr;
  // Steps the same way as child(name, int*): *index starts the search and is left just past the
  // match.
  int i = index ? *index : 0;
  if (i < 0)
    i = 0;
  for (int n = attributeCount(); i < n; ++i) {
    if (sameName(d_->attributes[i].name, name)) {
      if (index)
        *index = i + 1;
      return d_->attributes[i].value;
    }
  }
  return nullptr;
}

const char* XmlNode::attribute(const char* name, int j) const {
  if (!d_)
    return nullptr;
  // seen counts matches from 0, so a negative j matches none.
  int seen = 0;
  for (const XmlAttributeData& a : d_->attributes)
    if (sameName(a.name, name) && seen++ == j)
      return a.value;
  return nullptr;
}

bool XmlNode::isAttributeSet(const char* name) const {
  if (!d_)
    return false;
  for (const XmlAttributeData& a : d_->attributes)
    if (sameName(a.name, name))
      return true;
  return false;
}

XmlAttribute XmlNode::attributeAt(int i) const {
  if (!d_ || i < 0 || i >= attributeCount())
    return XmlAttribute();
  // The returned pointers belong to the record and stay valid only until that attribute is updated
  // or deleted.
  return XmlAttribute{d_->attributes[i].name, d_->attributes[i].value};
}

const char* XmlNode::attributeName(int i) const { return attributeAt(i).name; }
const char* XmlNode::attributeValue(int i) const { return attributeAt(i).value; }

// ---------------------------------------------------------------------------
// Texts and clear parts

const char* XmlNode::text(int i) const {
  if (!d_ || i < 0 || i >= textCount())
    return nullptr;
  return d_->texts[i];
}

XmlClear XmlNode::clear(int i) const {
  if (!d_ || i < 0 || i >= clearCount())
    return XmlClear();
  const XmlClearData& c = d_->clears[i];
  return XmlClear{c.text, c.openTag, c.closeTag};
}

int XmlNode::indexOfText(const char* text) const {
  // Compares pointers, not contents, so only a pointer returned by text, addText or updateText is
  // found.
  if (!d_ || !text)
    return -1;
  for (int i = 0, n = textCount(); i < n; ++i)
    if (d_->texts[i] == text)
      return i;
  return -1;
}

int XmlNode::indexOfClear(const char* text) const {
  if (!d_ || !text)
    return -1;
  for (int i = 0, n = clearCount(); i < n; ++i)
    if (d_->clears[i].text == text)
      return i;
  return -1;
}

XmlNodeContents XmlNode::element(int i) const {
  XmlNodeContents c;
  if (!d_ || i < 0 || i >= elementCount())
    return c;
  // Attributes come first, then the order entries: with 2 attributes and order child 0, text 0,
  // element(2) is child 0 and element(3) is text 0.
  if (i < attributeCount()) {
    c.type = XmlNodeAttribute;
    c.attribute = attributeAt(i);
    return c;
  }
  int entry = d_->order[static_cast<size_t>(i - attributeCount())];
  int index = entry >> 2;
  switch (entry & 3) {
    case XmlNodeChild:
      c.type = XmlNodeChild;
      c.child = childAt(index);
      break;
    case XmlNodeText:
      c.type = XmlNodeText;
      c.text = text(index);
      break;
    case XmlNodeClear:
      c.type = XmlNodeClear;
      c.clear = clear(index);
      break;
    default:
      break;
  }
  return c;
}

// ---------------------------------------------------------------------------
// Positions

namespace {

// Returns the position in the order array, which counts children, texts and clear parts but not
// attributes; an index not present gives -1.
int findPosition(const XmlNodeData* d, int kind, int index) {
  if (!d || index < 0)
    return -1;
  int entry = index * 4 + kind;
  for (size_t p = 0; p < d->order.size(); ++p)
    if (d->order[p] == entry)
      return static_cast<int>(p);
  return -1;
}

int clampIndex(int i, int count) {
  // An empty array gives -1. Otherwise an out-of-range index is pulled to the nearest end, so
  // positionOfText(99) with 3 texts reports text 2.
  if (count <= 0)
    return -1;
  if (i >= count)
    return count - 1;
  return i < 0 ? 0 : i;
}

}  // namespace

int XmlNode::positionOfText(int i) const {
  return findPosition(d_, XmlNodeText, clampIndex(i, textCount()));
}
int XmlNode::positionOfText(const char* text) const {
  return findPosition(d_, XmlNodeText, indexOfText(text));
}
int XmlNode::positionOfClear(int i) const {
  return findPosition(d_, XmlNodeClear, clampIndex(i, clearCount()));
}
int XmlNode::positionOfClear(const char* text) const {
  return findPosition(d_, XmlNodeClear, indexOfClear(text));
}
int XmlNode::positionOfClear(const XmlClear& clear) const { return positionOfClear(clear.text); }
int XmlNode::positionOfChild(int i) const {
  return findPosition(d_, XmlNodeChild, clampIndex(i, childCount()));
}
int XmlNode::positionOfChild(const XmlNode& node) const {
  // Matches by record identity, so a copy made by deepCopy is not found.
  if (!d_ || !node.d_)
    return -1;
  for (size_t i = 0; i < d_->children.size(); ++i)
    if (d_->children[i] == node.d_)
      return findPosition(d_, XmlNodeChild, static_cast<int>(i));
  return -1;
}
int XmlNode::positionOfChild(const char* name, int j) const {
  return positionOfChild(child(name, j));
}

// ---------------------------------------------------------------------------
// Building

XmlNode XmlNode::createTopNode(const char* name, bool isDeclaration) {
  return createTopNodeOwned(xmlStringDup(name), isDeclaration);
}

XmlNode XmlNode::createTopNodeOwned(char* name, bool isDeclaration) {
  // The record starts with no references, and handle gives the returned handle the only one.
  // Ownership of name, null included, passes to the record.
  XmlNodeData* d = new XmlNodeData;
  d->name = name;
  d->isDeclaration = isDeclaration;
  return XmlNodeData::handle(d);
}

XmlNode XmlNode::addChild(const char* name, bool isDeclaration, int position) {
  if (!d_)
    return XmlNode();
  return addChildOwned(xmlStringDup(name), isDeclaration, position);
}

XmlNode XmlNode::addChildOwned(char* name, bool isDeclaration, int position) {
  if (!d_) {
    // The name is owned from the start, so it is freed even when no child is made.
    free(name);
    return XmlNode();
  }
  XmlNodeData* c = new XmlNodeData;
  c->name = name;
  c->isDeclaration = isDeclaration;
  c->parent = d_;
  c->refCount = 1;  // the parent's array
  // The order array is updated first because insertOrder returns the index at which children must
  // receive the record.
  int index = d_->insertOrder(XmlNodeChild, position);
  d_->children.insert(d_->children.begin() + index, c);
  return XmlNodeData::handle(c);
}

namespace {

// Takes the record out of its parent's arrays, dropping the parent's reference.
// The caller must hold a reference of its own.
void detach(XmlNodeData* c) {
  XmlNodeData* p = c->parent;
  if (!p)
    return;
  for (size_t i = 0; i < p->children.size(); ++i) {
    if (p->children[i] == c) {
      p->children.erase(p->children.begin() + static_cast<long>(i));
      p->removeOrder(XmlNodeChild, static_cast<int>(i));
      break;
    }
  }
  c->parent = nullptr;
  // This drops the parent's reference; because the caller holds another, the record is not deleted
  // here.
  XmlNodeData::release(c);
}

bool isAncestorOrSelf(const XmlNodeData* candidate, const XmlNodeData* node) {
  for (const XmlNodeData* x = node; x; x = x->parent)
    if (x == candidate)
      return true;
  return false;
}

}  // namespace

XmlNode XmlNode::addChild(XmlNode node, int position) {
  if (!d_ || !node.d_)
    return node;
  // Moving a node below itself would make a cycle; refuse it.
  if (isAncestorOrSelf(node.d_, d_))
    return node;
  if (!node.d_->name) {
    // A name-less node hands over its children, one by one.
    while (!node.d_->children.empty()) {
      // Each pass moves the front child out, which shrinks the array, so the loop ends. Raising
      // position keeps the moved children in their old order, and -1 appends them in order.
      XmlNode c = XmlNodeData::handle(node.d_->children.front());
      addChild(c, position);
      if (position >= 0)
        ++position;
    }
    // The name-less node itself is never attached; it is returned with no children.
    return node;
  }
  // The node parameter is a handle taken by value and holds its own reference, so detaching from
  // the old parent cannot delete the record. A node moved within the same parent is first taken
  // out, then inserted at position.
  detach(node.d_);
  node.d_->parent = d_;
  // This reference belongs to the new parent's children array.
  XmlNodeData::addRef(node.d_);
  int index = d_->insertOrder(XmlNodeChild, position);
  d_->children.insert(d_->children.begin() + index, node.d_);
  return node;
}

XmlAttribute XmlNode::addAttribute(const char* name, const char* value) {
  if (!d_)
    return XmlAttribute();
  return addAttributeOwned(xmlStringDup(name), xmlStringDup(value));
}

XmlAttribute XmlNode::addAttributeOwned(char* name, char* value) {
  // A null name is refused and both strings are freed. Attributes are always appended, duplicates
  // included, and never enter the order array.
  if (!d_ || !name) {
    free(name);
    free(value);
    return XmlAttribute();
  }
  d_->attributes.push_back(XmlAttributeData{name, value});
  return XmlAttribute{name, value};
}

const char* XmlNode::addText(const char* text, int position) {
  if (!d_ || !text)
    return nullptr;
  return addTextOwned(xmlStringDup(text), position);
}

const char* XmlNode::addTextOwned(char* text, int position) {
  if (!d_ || !text) {
    free(text);
    return nullptr;
  }
  // The record keeps text itself, so the returned pointer can be passed to indexOfText, updateText
  // and deleteText.
  int index = d_->insertOrder(XmlNodeText, position);
  d_->texts.insert(d_->texts.begin() + index, text);
  return text;
}

XmlClear XmlNode::addClear(const char* text, const char* openTag, const char* closeTag,
                           int position) {
  if (!d_ || !text)
    return XmlClear();
  return addClearOwned(xmlStringDup(text), openTag, closeTag, position);
}

XmlClear XmlNode::addClearOwned(char* text, const char* openTag, const char* closeTag,
                                int position) {
  if (!d_ || !text) {
    free(text);
    return XmlClear();
  }
  // Missing delimiters default to CDATA. The tag strings are stored as given and are never copied
  // or freed, so they must outlive the record and its deep copies.
  if (!openTag)
    openTag = "<![CDATA[";
  if (!closeTag)
    closeTag = "]]>";
  int index = d_->insertOrder(XmlNodeClear, position);
  d_->clears.insert(d_->clears.begin() + index, XmlClearData{text, openTag, closeTag});
  return XmlClear{text, openTag, closeTag};
}

XmlNode XmlNode::deepCopy() const {
  if (!d_)
    return XmlNode();
  // The copy is a new top node with no parent and one reference, held by top.
  XmlNode top = createTopNode(d_->name, d_->isDeclaration);
  // Iterative copy: pairs of (source, copy).
  std::vector<std::pair<const XmlNodeData*, XmlNodeData*>> work{{d_, top.d_}};
  while (!work.empty()) {
    auto [src, dst] = work.back();
    work.pop_back();
    for (const XmlAttributeData& a : src->attributes)
      dst->attributes.push_back(XmlAttributeData{xmlStringDup(a.name), xmlStringDup(a.value)});
    for (char* t : src->texts)
      dst->texts.push_back(xmlStringDup(t));
    for (const XmlClearData& c : src->clears)
      dst->clears.push_back(XmlClearData{xmlStringDup(c.text), c.openTag, c.closeTag});
    // The arrays are copied in source order, so the order entries stay valid for the copy
    // unchanged.
    dst->order = src->order;
    for (const XmlNodeData* c : src->children) {
      XmlNodeData* copy = new XmlNodeData;
      copy->name = xmlStringDup(c->name);
      copy->isDeclaration = c->isDeclaration;
      copy->parent = dst;
      // This reference belongs to the copy's parent array, as in addChildOwned.
      copy->refCount = 1;
      dst->children.push_back(copy);
      work.emplace_back(c, copy);
    }
  }
  return top;
}

// ---------------------------------------------------------------------------
// Changing

const char* XmlNode::updateName(const char* name) {
  if (!d_)
    return nullptr;
  return updateNameOwned(xmlStringDup(name));
}

const char* XmlNode::updateNameOwned(char* name) {
  if (!d_) {
    free(name);
    return nullptr;
  }
  // Passing the current name back in must not free it.
  if (d_->name != name)
    free(d_->name);
  d_->name = name;
  return name;
}

XmlAttribute XmlNode::updateAttribute(const char* value, const char* name, int i) {
  if (!d_)
    return XmlAttribute();
  return updateAttributeOwned(xmlStringDup(value), xmlStringDup(name), i);
}

XmlAttribute XmlNode::updateAttributeOwned(char* value, char* name, int i) {
  if (!d_) {
    free(value);
    free(name);
    return XmlAttribute();
  }
  // An index out of range adds a new attribute when a name is given; without a name the value is
  // freed and nothing changes.
  if (i < 0 || i >= attributeCount()) {
    if (name)
      return addAttributeOwned(name, value);
    free(value);
    return XmlAttribute();
  }
  XmlAttributeData& a = d_->attributes[i];
  // A null name keeps the attribute's old name.
  if (name) {
    free(a.name);
    a.name = name;
  }
  free(a.value);
  a.value = value;
  return XmlAttribute{a.name, a.value};
}

XmlAttribute XmlNode::updateAttribute(const char* value, const char* name, const char* oldName) {
  if (!d_)
    return XmlAttribute();
  return updateAttributeOwned(xmlStringDup(value), xmlStringDup(name), oldName);
}

XmlAttribute XmlNode::updateAttributeOwned(char* value, char* name, const char* oldName) {
  if (!d_) {
    free(value);
    free(name);
    return XmlAttribute();
  }
  // Updates the first attribute named oldName. When there is none, a new attribute is added, named
  // name or, if name is null, a copy of oldName.
  for (int i = 0, n = attributeCount(); i < n; ++i)
    if (sameName(d_->attributes[i].name, oldName))
      return updateAttributeOwned(value, name, i);
  if (!name)
    name = xmlStringDup(oldName);
  return addAttributeOwned(name, value);
}

const char* XmlNode::updateText(const char* text, int i) {
  if (!d_ || !text)
    return nullptr;
  return updateTextOwned(xmlStringDup(text), i);
}

const char* XmlNode::updateTextOwned(char* text, int i) {
  if (!d_ || !text) {
    free(text);
    return nullptr;
  }
  // An index out of range appends the text instead.
  if (i < 0 || i >= textCount())
    return addTextOwned(text, -1);
  free(d_->texts[i]);
  d_->texts[i] = text;
  return text;
}

const char* XmlNode::updateText(const char* text, const char* oldText) {
  if (!d_ || !text)
    return nullptr;
  return updateTextOwned(xmlStringDup(text), oldText);
}

const char* XmlNode::updateTextOwned(char* text, const char* oldText) {
  int i = indexOfText(oldText);
  // oldText is found by pointer; when it is not found, textCount is out of range and the text is
  // appended.
  return updateTextOwned(text, i < 0 ? textCount() : i);
}

XmlClear XmlNode::updateClear(const char* text, int i) {
  if (!d_ || !text)
    return XmlClear();
  return updateClearOwned(xmlStringDup(text), i);
}

XmlClear XmlNode::updateClearOwned(char* text, int i) {
  if (!d_ || !text) {
    free(text);
    return XmlClear();
  }
  // Out of range appends a clear part with the CDATA delimiters; in range the old delimiters stay.
  if (i < 0 || i >= clearCount())
    return addClearOwned(text, nullptr, nullptr, -1);
  XmlClearData& c = d_->clears[i];
  free(c.text);
  c.text = text;
  return XmlClear{c.text, c.openTag, c.closeTag};
}

XmlClear XmlNode::updateClear(const char* text, const char* oldText) {
  // As with texts, oldText is matched by pointer, and a miss appends.
  int i = indexOfClear(oldText);
  return updateClear(text, i < 0 ? clearCount() : i);
}

XmlClear XmlNode::updateClear(const char* text, const XmlClear& oldClear) {
  return updateClear(text, oldClear.text);
}

// ---------------------------------------------------------------------------
// Deleting

void XmlNode::deleteAttribute(int i) {
  if (!d_ || i < 0 || i >= attributeCount())
    return;
  free(d_->attributes[i].name);
  free(d_->attributes[i].value);
  // Attributes have no order entries, so nothing else needs updating.
  d_->attributes.erase(d_->attributes.begin() + i);
}

void XmlNode::deleteAttribute(const char* name) {
  if (!d_)
    return;
  for (int i = 0, n = attributeCount(); i < n; ++i) {
    if (sameName(d_->attributes[i].name, name)) {
      deleteAttribute(i);
      return;
    }
  }
}

void XmlNode::deleteAttribute(const XmlAttribute& attribute) {
  if (!d_)
    return;
  for (int i = 0, n = attributeCount(); i < n; ++i) {
    // Matches by name pointer, so only an XmlAttribute taken from this node finds its attribute.
    if (d_->attributes[i].name == attribute.name) {
      deleteAttribute(i);
      return;
    }
  }
}

void XmlNode::deleteText(int i) {
  if (!d_ || i < 0 || i >= textCount())
    return;
  free(d_->texts[i]);
  d_->texts.erase(d_->texts.begin() + i);
  // The order entries of later texts move down to match the erased slot.
  d_->removeOrder(XmlNodeText, i);
}

void XmlNode::deleteText(const char* text) {
  int i = indexOfText(text);
  if (i >= 0)
    deleteText(i);
}

void XmlNode::deleteClear(int i) {
  if (!d_ || i < 0 || i >= clearCount())
    return;
  free(d_->clears[i].text);
  d_->clears.erase(d_->clears.begin() + i);
  d_->removeOrder(XmlNodeClear, i);
}

void XmlNode::deleteClear(const char* text) {
  int i = indexOfClear(text);
  if (i >= 0)
    deleteClear(i);
}

void XmlNode::deleteClear(const XmlClear& clear) { deleteClear(clear.text); }

void XmlNode::deleteNodeContent() {
  if (!d_)
    return;
  // keep holds a reference so that detach, which drops the parent's reference, cannot delete the
  // record while its content is released.
  XmlNode keep = *this;
  detach(d_);
  // The name, texts, clear parts, attributes and children all go; the record stays as an empty top
  // node for the handles that still hold it.
  d_->releaseContent();
  d_->isDeclaration = false;
}
