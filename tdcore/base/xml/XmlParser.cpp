// The XML scanner and parser behind XmlNode::parse and its file variants.

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "xml/XmlInternal.h"
#include "xml/XmlNode.h"

using xmlimpl::charLength;
using xmlimpl::dupText;
using xmlimpl::isXmlBlank;

namespace {

// Token kinds the scanner yields. Text covers any run of plain characters. A quote with no
// matching quote before '<' or the end also comes back as Text, not Quoted.
enum class Tok {
  End,
  Quoted,
  ShortClose,  // "/>"
  TagOpen,     // "<"
  EndTagOpen,  // "</"
  DeclOpen,    // "<?"
  ClearOpen,
  Equals,
  Close,  // ">"
  Text,
};

// An unparsed part's opening and closing marks. The content between them is stored verbatim, with
// no entity decoding and no tag recognition.
struct ClearKind {
  const char* open;
  const char* close;
};

// Tried in this order at every '<', before any other tag kind, with case-sensitive strncmp. So
// "<PRE>" becomes a clear part, while "<pre>" is parsed as an ordinary element.
const ClearKind kClears[] = {
    {"<![CDATA[", "]]>"},
    {"<!DOCTYPE", ">"},
    {"<!--", "-->"},
    {"<PRE>", "</PRE>"},
};

// start and length index into the parsed text. clear is the kClears index for a ClearOpen token
// and -1 otherwise.
struct Token {
  Tok type = Tok::End;
  size_t start = 0;
  size_t length = 0;
  int clear = -1;
};

// Characters that may follow a name inside an end tag. nameMatches relies on this, so an element
// "a" is not closed by "</ab>".
bool isNameEnd(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '<' || c == '=' ||
         c == '>';
}

// Named entities compared ignoring case, so "&AMP;" also gives '&'. Each decodes to the single
// first character of its second column.
const char* const kEntities[][2] = {
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"},
};

// Decodes the entities of `length` bytes; null with the code on failure.
char* decode(const char* text, size_t length, XmlError* code);

}  // namespace

// One parser reads one NUL-terminated text. parseDocument fills a root, then error() and
// errorIndex() describe the first problem. pending_ marks where an unconsumed run of text began,
// so the run can later be cut straight out of text_.
class XmlParser {
public:
  explicit XmlParser(const char* text) : text_(text) {}

  void parseDocument(XmlNodeData* root);
  XmlError error() const { return error_; }
  // For a missing end tag, the position saved when it was detected is reported. Parsing continues
  // after that and index_ moves on.
  size_t errorIndex() const { return error_ == XmlErrorMissingEndTag ? missingIndex_ : index_; }

private:
  // Ended stops the whole parse. Complete means the current element is closed and its parent
  // resumes. Content means the element stays open and its content is read next.
  enum class Done { Ended, Complete, Content };

  Token next();
  void scanPlain();
  bool nameMatches(const char* name) const;
  void fail(XmlError code) {
    error_ = code;
    ended_ = true;
  }
  bool addPendingRun(XmlNodeData* node, size_t end);
  bool readClear(XmlNodeData* node, int kind);
  Done startTag(XmlNodeData* node);
  Done content(XmlNodeData* node, XmlNodeData** opened);

  const char* text_;
  size_t index_ = 0;
  // Signed, so -1 can mean no run is pending. addPendingRun resets it to -1 once a run is
  // consumed, so no run is added twice.
  long pending_ = 0;  // start of the pending text run, -1 when none
  size_t missingIndex_ = 0;
  XmlError error_ = XmlErrorNone;
  // Points into the parsed text at the name of an end tag that did not match the innermost
  // element. parseDocument keeps closing elements upward until one matches.
  const char* travelName_ = nullptr;  // end tag of an outer element travelling up
  size_t travelLength_ = 0;
  bool ended_ = false;
};

// Steps with charLength, so a multibyte character of the chosen encoding is never split. A '/' not
// followed by '>' stays inside the run.
void XmlParser::scanPlain() {
  for (;;) {
    char c = text_[index_];
    if (c == '\0' || isXmlBlank(c) || c == '<' || c == '=' || c == '>')
      return;
    if (c == '/' && text_[index_ + 1] == '>')
      return;
    index_ += static_cast<size_t>(charLength(text_ + index_));
  }
}

// Leading blanks are skipped first. Every branch leaves index_ just past the token, and length is
// measured at the end. ClearOpen is the exception: it returns early with length set to the mark.
Token XmlParser::next() {
  while (isXmlBlank(text_[index_]))
    ++index_;
  Token t;
  t.start = index_;
  char c = text_[index_];
  switch (c) {
    case '\0':
      t.type = Tok::End;
      return t;
    case '"':
    case '\'': {
      ++index_;
      // Stopping at '<' keeps an unclosed quote from swallowing markup. For `x="abc <b>`, index_
      // rewinds to the 'a', scanPlain stops at the blank, and the token is the Text `"abc`.
      while (text_[index_] != '\0' && text_[index_] != c && text_[index_] != '<')
        index_ += static_cast<size_t>(charLength(text_ + index_));
      if (text_[index_] == c) {
        ++index_;
        t.type = Tok::Quoted;
      } else {
        index_ = t.start + 1;
        scanPlain();
        t.type = Tok::Text;
      }
      break;
    }
    case '/':
      if (text_[index_ + 1] == '>') {
        index_ += 2;
        t.type = Tok::ShortClose;
      } else {
        ++index_;
        scanPlain();
        t.type = Tok::Text;
      }
      break;
    case '<': {
      // The clear marks are checked before "</" and "<?", so "<!--" is never read as a tag named
      // "!--".
      for (int k = 0; k < 4; ++k) {
        size_t n = strlen(kClears[k].open);
        if (strncmp(text_ + index_, kClears[k].open, n) == 0) {
          index_ += n;
          t.type = Tok::ClearOpen;
          t.clear = k;
          t.length = n;
          return t;
        }
      }
      if (text_[index_ + 1] == '/') {
        index_ += 2;
        t.type = Tok::EndTagOpen;
      } else if (text_[index_ + 1] == '?') {
        index_ += 2;
        t.type = Tok::DeclOpen;
      } else {
        ++index_;
        t.type = Tok::TagOpen;
      }
      break;
    }
    case '=':
      ++index_;
      t.type = Tok::Equals;
      break;
    case '>':
      ++index_;
      t.type = Tok::Close;
      break;
    default:
      scanPlain();
      t.type = Tok::Text;
      break;
  }
  t.length = index_ - t.start;
  return t;
}

// The element name must equal the start of the travelling name, ignoring case, and the next
// character there must end a name. Example: name "b" against the text `B>` gives n=1, a match, and
// '>' ends it, so the result is true.
bool XmlParser::nameMatches(const char* name) const {
  if (!name || !travelName_)
    return false;
  size_t n = strlen(name);
  if (n > travelLength_ || strncasecmp(name, travelName_, n) != 0)
    return false;
  return isNameEnd(travelName_[n]);
}

// Adds the text from pending_ up to end as a text entry of node. With dropWhiteSpace the run is
// trimmed, so an all-blank run adds nothing. Returns false only when entity decoding fails.
bool XmlParser::addPendingRun(XmlNodeData* node, size_t end) {
  if (pending_ < 0)
    return true;
  const char* s = text_ + pending_;
  const char* e = text_ + end;
  pending_ = -1;
  if (xmlimpl::options().dropWhiteSpace) {
    while (s < e && isXmlBlank(*s))
      ++s;
    while (e > s && isXmlBlank(e[-1]))
      --e;
  }
  if (s >= e)
    return true;
  XmlError code = XmlErrorNone;
  char* decoded = decode(s, static_cast<size_t>(e - s), &code);
  if (!decoded) {
    fail(code);
    return false;
  }
  // Each order entry keeps its kind in the low two bits and its index within that kind's array
  // above them. When the entries run text, then a comment, then this run, the comment is dropped
  // and the run joined on. So "a<!--c-->b" yields the single text "ab".
  if (xmlimpl::options().mergeCommentsInText && !node->texts.empty() && !node->clears.empty() &&
      node->order.size() >= 2) {
    int last = node->order.back();
    int before = node->order[node->order.size() - 2];
    if ((last & 3) == XmlNodeClear && (before & 3) == XmlNodeText &&
        strcmp(node->clears[static_cast<size_t>(last >> 2)].openTag, "<!--") == 0) {
      int clearIndex = last >> 2;
      free(node->clears[static_cast<size_t>(clearIndex)].text);
      node->clears.erase(node->clears.begin() + clearIndex);
      node->removeOrder(XmlNodeClear, clearIndex);
      char*& joined = node->texts[static_cast<size_t>(before >> 2)];
      size_t a = strlen(joined), b = strlen(decoded);
      char* merged = static_cast<char*>(xmlimpl::alloc(a + b + 1));
      memcpy(merged, joined, a);
      memcpy(merged + a, decoded, b + 1);
      free(joined);
      free(decoded);
      joined = merged;
      return true;
    }
  }
  // Position -1 appends to the order array. The returned index is where the decoded text goes
  // among the texts.
  int index = node->insertOrder(XmlNodeText, -1);
  node->texts.insert(node->texts.begin() + index, decoded);
  return true;
}

// index_ is just past the opening mark, and the content runs to the first closing mark. A DOCTYPE
// with '<' before '>' has an internal subset, so it ends at the first "]>" instead. Empty content
// adds no entry, but the marks are still consumed. No closing mark gives code 7.
bool XmlParser::readClear(XmlNodeData* node, int kind) {
  const char* start = text_ + index_;
  const char* end = nullptr;
  const char* close = kClears[kind].close;
  if (kind == 1) {
    const char* p = start;
    while (*p && *p != '>' && *p != '<')
      ++p;
    if (*p == '<') {
      close = "]>";
      end = strstr(p, close);
    } else if (*p == '>') {
      end = p;
    }
  } else {
    end = strstr(start, close);
  }
  if (!end) {
    fail(XmlErrorUnmatchedEndClearTag);
    return false;
  }
  if (end > start) {
    int index = node->insertOrder(XmlNodeClear, -1);
    node->clears.insert(node->clears.begin() + index,
                        XmlClearData{dupText(start, static_cast<size_t>(end - start)),
                                     kClears[kind].open, close});
  }
  index_ = static_cast<size_t>(end - text_) + strlen(close);
  return true;
}

// Reads the rest of a start tag with three states. Example `<a x y="1">`: x is remembered; y
// arriving where '=' was expected stores x with a null value; '=' moves to Value; the quoted "1"
// is stored as 1. The '>' then returns Content.
XmlParser::Done XmlParser::startTag(XmlNodeData* node) {
  enum { Name, Equals, Value } state = Name;
  const char* remembered = nullptr;
  size_t rememberedLength = 0;
  auto addAttribute = [&](char* value) {
    node->attributes.push_back(XmlAttributeData{dupText(remembered, rememberedLength), value});
  };
  for (;;) {
    Token t = next();
    switch (state) {
      case Name:
        if (t.type == Tok::Text) {
          remembered = text_ + t.start;
          rememberedLength = t.length;
          state = Equals;
        } else if (t.type == Tok::Close) {
          // Text right after the tag starts here. It is trimmed later if white space is dropped.
          pending_ = static_cast<long>(index_);
          return Done::Content;
        } else if (t.type == Tok::ShortClose) {
          pending_ = static_cast<long>(index_);
          return Done::Complete;
        } else {
          fail(XmlErrorUnexpectedToken);
          return Done::Ended;
        }
        break;
      case Equals:
        if (t.type == Tok::Text) {
          addAttribute(nullptr);
          remembered = text_ + t.start;
          rememberedLength = t.length;
        } else if (t.type == Tok::Equals) {
          state = Value;
        } else if (t.type == Tok::Close || t.type == Tok::ShortClose) {
          pending_ = static_cast<long>(index_);
          Tok type = t.type;
          // In `<?xml version="1.0"?>` the '?' arrives as a lone name and is dropped. Only a
          // declaration below the top level is closed here. A top-level one returns Content, so
          // what follows is read as its content.
          if (node->isDeclaration && rememberedLength > 0 &&
              remembered[rememberedLength - 1] == '?') {
            --rememberedLength;
            if (node->parent && node->parent->parent)
              type = Tok::ShortClose;
          }
          if (rememberedLength > 0)
            addAttribute(nullptr);
          return type == Tok::ShortClose ? Done::Complete : Done::Content;
        } else {
          fail(XmlErrorUnexpectedToken);
          return Done::Ended;
        }
        break;
      case Value:
        if (t.type == Tok::Text || t.type == Tok::Quoted) {
          const char* v = text_ + t.start;
          size_t n = t.length;
          // Strips a trailing '?' from an unquoted value, as in `standalone=yes?>`. A quoted value
          // ends with its quote, so it is left alone.
          if (node->isDeclaration && n > 0 && v[n - 1] == '?')
            --n;
          if (rememberedLength > 0) {
            // Quoted tokens include both quotes, so two bytes are removed before decoding. A
            // decoding failure stops the parse with code 12 or 13.
            if (t.type == Tok::Quoted && n >= 2) {
              ++v;
              n -= 2;
            }
            XmlError code = XmlErrorNone;
            char* value = decode(v, n, &code);
            if (!value) {
              fail(code);
              return Done::Ended;
            }
            addAttribute(value);
          }
          state = Name;
        } else {
          fail(XmlErrorUnexpectedToken);
          return Done::Ended;
        }
        break;
    }
  }
}

// Runs until the caller must act: a child's start tag (Content with *opened set), an end tag
// (Complete), or the end of the text or a failure (Ended). Stray '>', '=', "/>" and quotes only
// start a pending run. The run is later cut whole from text_, so how the text was tokenised does
// not matter.
XmlParser::Done XmlParser::content(XmlNodeData* node, XmlNodeData** opened) {
  for (;;) {
    Token t = next();
    switch (t.type) {
      case Tok::Text:
      case Tok::Quoted:
      case Tok::Close:
      case Tok::ShortClose:
      case Tok::Equals:
        if (pending_ < 0)
          pending_ = static_cast<long>(t.start);
        break;
      case Tok::TagOpen:
      case Tok::DeclOpen: {
        if (!addPendingRun(node, t.start))
          return Done::Ended;
        // The tag name is the next Text token, and blanks after '<' are allowed. "<>" gives code
        // 4.
        Token name = next();
        if (name.type != Tok::Text) {
          fail(XmlErrorMissingTagName);
          return Done::Ended;
        }
        // The child is linked before its attributes are read. Its one reference belongs to the
        // parent's children array.
        XmlNodeData* c = new XmlNodeData;
        c->name = dupText(text_ + name.start, name.length);
        c->isDeclaration = t.type == Tok::DeclOpen;
        c->parent = node;
        c->refCount = 1;
        int index = node->insertOrder(XmlNodeChild, -1);
        node->children.insert(node->children.begin() + index, c);
        *opened = c;
        return Done::Content;  // the caller goes on with the child's start tag
      }
      case Tok::EndTagOpen: {
        if (!addPendingRun(node, t.start))
          return Done::Ended;
        // An end tag must be exactly a name, then '>'. `</a x>` gives code 5.
        Token name = next();
        Token close = next();
        if (name.type != Tok::Text || close.type != Tok::Close) {
          fail(XmlErrorMissingEndTagName);
          return Done::Ended;
        }
        // Text after the end tag belongs to whichever element resumes, so the run start survives
        // the return.
        pending_ = static_cast<long>(index_);
        travelName_ = text_ + name.start;
        travelLength_ = name.length;
        if (nameMatches(node->name)) {
          travelName_ = nullptr;
        } else {
          // A mismatch is not fatal, because code 1 counts as a success. Any later fail overwrites
          // it.
          error_ = XmlErrorMissingEndTag;
          missingIndex_ = index_;
        }
        return Done::Complete;
      }
      case Tok::ClearOpen:
        if (!addPendingRun(node, t.start) || !readClear(node, t.clear))
          return Done::Ended;
        // A new text run may begin right after the clear part's closing mark.
        pending_ = static_cast<long>(index_);
        break;
      case Tok::End:
        // Reaching the end while a named, non-declaration element is still open gives code 1 at
        // the end position. Pending text is still added.
        if (!node->isDeclaration && node->parent) {
          error_ = XmlErrorMissingEndTag;
          missingIndex_ = index_;
        }
        addPendingRun(node, index_);
        ended_ = true;
        return Done::Ended;
    }
  }
}

// node is always the innermost open element. content opens children and startTag reads their tags.
// On Complete the inner loop walks the parent links upward.
void XmlParser::parseDocument(XmlNodeData* root) {
  // The recursion of the element grammar is kept in an explicit chain of open
  // elements (the parent links), so deep documents never exhaust the stack.
  XmlNodeData* node = root;
  bool inStartTag = false;
  for (;;) {
    Done done;
    if (inStartTag) {
      done = startTag(node);
      inStartTag = false;
    } else {
      XmlNodeData* opened = nullptr;
      done = content(node, &opened);
      if (opened) {
        node = opened;
        inStartTag = true;
        continue;
      }
    }
    if (done == Done::Ended)
      return;
    if (done == Done::Content)
      continue;
    // The element is complete; its parent takes over.
    for (;;) {
      node->shrink();
      if (node == root)
        return;
      node = node->parent;
      // With no travelling end tag, only the innermost element closes. For `<a><b></a>`: b closes;
      // a matches, which clears the name; a closes on the next pass. Reaching the root without a
      // match gives code 6.
      if (!travelName_)
        break;
      if (node == root) {
        fail(XmlErrorUnmatchedEndTag);
        return;
      }
      if (nameMatches(node->name))
        travelName_ = nullptr;
    }
  }
}

// ---------------------------------------------------------------------------

char* XmlNode::decodeEntities(const char* text, int length, XmlError* code) {
  // A null text or a negative length gives an empty heap text, not a failure.
  if (!text || length < 0)
    length = 0;
  return decode(text ? text : "", static_cast<size_t>(length), code);
}

namespace {

// Decoding never grows the text. Each named entity of four or more bytes becomes one byte, and
// each numeric one of four or more bytes becomes at most two. So length+1 bytes always suffice.
// Decoding also stops early at a NUL.
char* decode(const char* text, size_t length, XmlError* code) {
  const char* p = text;
  const char* end = text + length;
  char* out = static_cast<char*>(xmlimpl::alloc(length + 1));
  char* o = out;
  auto failWith = [&](XmlError c) -> char* {
    free(out);
    if (code)
      *code = c;
    return nullptr;
  };
  while (p < end && *p) {
    if (*p != '&') {
      // Copies one whole character, bounded by end and stopping at a NUL byte.
      int n = charLength(p, end);
      for (int k = 0; k < n && p[k]; ++k)
        *o++ = p[k];
      p += n;
      continue;
    }
    bool matched = false;
    for (const auto& entity : kEntities) {
      size_t n = strlen(entity[0]);
      if (static_cast<size_t>(end - p) >= n && strncasecmp(p, entity[0], n) == 0) {
        *o++ = entity[1][0];
        p += n;
        matched = true;
        break;
      }
    }
    if (matched)
      continue;
    // Anything after '&' that is not a named entity must be "&#digits;" or "&#xhex;". Otherwise
    // the result is code 12.
    if (end - p < 2 || p[1] != '#')
      return failWith(XmlErrorUnknownCharacterEntity);
    const char* q = p + 2;
    int base = 10;
    if (q < end && (*q == 'x' || *q == 'X')) {
      base = 16;
      ++q;
    }
    unsigned value = 0;
    int digits = 0;
    for (; q < end; ++q, ++digits) {
      int d;
      if (*q >= '0' && *q <= '9')
        d = *q - '0';
      else if (base == 16 && *q >= 'a' && *q <= 'f')
        d = *q - 'a' + 10;
      else if (base == 16 && *q >= 'A' && *q <= 'F')
        d = *q - 'A' + 10;
      else
        break;
      // Example: "&#x41;" gives 65, output as 'A'. "&#233;" under UTF-8 gives the two bytes 0xC3
      // 0xA9.
      value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
      if (value > 256)
        value = 256;  // saturate: anything above 255 is refused the same way
    }
    if (digits == 0 || q >= end || *q != ';')
      return failWith(XmlErrorUnknownCharacterEntity);
    if (value > 255)
      return failWith(XmlErrorCharacterCodeAbove255);
    // "&#0;" is refused with code 12 rather than ending the text early.
    if (value == 0)
      return failWith(XmlErrorUnknownCharacterEntity);
    if (value >= 0x80 && xmlimpl::options().encoding == XmlEncodingUtf8) {
      *o++ = static_cast<char>(0xC0 | (value >> 6));
      *o++ = static_cast<char>(0x80 | (value & 0x3F));
    } else {
      *o++ = static_cast<char>(value);
    }
    p = q + 1;
  }
  *o = '\0';
  if (code)
    *code = XmlErrorNone;
  return out;
}

}  // namespace

namespace {

void computePosition(const char* text, size_t index, XmlResults& r) {
  r.line = 1;
  r.column = 1;
  const char* end = text + index;
  for (const char* p = text; p < end && *p;) {
    if (*p == '\n') {
      ++r.line;
      r.column = 1;
      ++p;
    } else {
      ++r.column;
      p += charLength(p);
    }
  }
}

}  // namespace

// Parses under a nameless top node. Codes 3 and above return the empty node. Position is filled in
// for any nonzero code, except a missing firstTag, which returns first.
XmlNode XmlNode::parse(const char* text, const char* firstTag, XmlResults* results) {
  XmlResults local;
  XmlResults& r = results ? *results : local;
  r = XmlResults();
  if (!text) {
    r.error = XmlErrorNoElements;
    return XmlNode();
  }
  XmlNode root = XmlNode::createTopNodeOwned(nullptr, false);
  XmlParser parser(text);
  parser.parseDocument(root.d_);
  r.error = parser.error();
  size_t errorIndex = parser.errorIndex();
  // A document with no element gives code 2, still a success. The nameless top node is then
  // returned with whatever text it holds.
  if (root.d_->children.empty()) {
    r.error = XmlErrorNoXmlTagFound;
  }
  XmlNode result = root;
  // A single top element with nothing else beside it is returned itself, unlinked from the top
  // node.
  if (root.d_->children.size() == 1 && root.d_->texts.empty() && root.d_->clears.empty() &&
      root.d_->attributes.empty()) {
    result = root.childAt(0);
    XmlNodeData* c = result.d_;
    root.d_->children.clear();
    root.d_->order.clear();
    c->parent = nullptr;
    // The result still holds a reference, so the child survives the top node being released below.
    XmlNodeData::release(c);  // the root's reference
  }
  root = XmlNode();
  if (r.error >= XmlErrorEmpty)
    result = XmlNode();
  // When the result is not itself named firstTag, its first direct child of that name is used
  // instead. If there is none, the result is code 11 with line and column left at 0.
  if (r.error < XmlErrorEmpty && firstTag && *firstTag &&
      (!result.name() || strcasecmp(result.name(), firstTag) != 0)) {
    result = result.child(firstTag, 0);
    if (result.isEmpty()) {
      r.error = XmlErrorFirstTagNotFound;
      return result;
    }
  }
  if (r.error != XmlErrorNone)
    computePosition(text, errorIndex, r);
  return result;
}

// Reads the whole file in 64 KiB chunks. A missing file gives code 10 and an empty file gives code
// 3. Four NULs are appended so lookahead such as text_[index_ + 1] meets only NULs.
XmlNode XmlNode::parseFile(const char* path, const char* firstTag, XmlResults* results) {
  XmlResults local;
  XmlResults& r = results ? *results : local;
  r = XmlResults();
  FILE* f = path ? fopen(path, "rbe") : nullptr;
  if (!f) {
    r.error = XmlErrorFileNotFound;
    return XmlNode();
  }
  std::vector<char> data;
  char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
    data.insert(data.end(), chunk, chunk + n);
  fclose(f);
  if (data.empty()) {
    r.error = XmlErrorEmpty;
    return XmlNode();
  }
  size_t size = data.size();
  data.resize(size + 4, '\0');
  const unsigned char* u = reinterpret_cast<const unsigned char*>(data.data());
  size_t skip = 0;
  // The UTF-8 byte order mark is always skipped. The listed two-byte marks are skipped only when
  // skipOnlyUtf8Bom is off.
  if (size >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF)
    skip = 3;
  else if (!xmlimpl::options().skipOnlyUtf8Bom && size >= 2 &&
           ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xEF && u[1] == 0xFF)))
    skip = 2;
  return parse(data.data() + skip, firstTag, &r);
}

// Fewer than 25 bytes gives an error. The byte scan stops at the first NUL. A lead byte whose
// following bytes are not all 10xxxxxx makes the scan's answer Ascii. A declared encoding within
// the first 200 bytes then overrides that answer.
XmlEncoding XmlNode::guessEncoding(const void* buffer, size_t length, bool useDeclaration) {
  const unsigned char* b = static_cast<const unsigned char*>(buffer);
  if (!b || length < 25)
    return XmlEncodingError;
  if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
    return XmlEncodingUtf8;
  const unsigned char* utf8 = xmlimpl::lengthTableFor(XmlEncodingUtf8);
  bool passed = true;
  for (size_t i = 0; i < length && b[i];) {
    size_t n = utf8[b[i]];
    // Stops judging when a character would run past the end of the buffer, so a buffer cut
    // mid-character still passes.
    if (i + n > length)
      break;  // the buffer ends inside the character: nothing more to judge
    for (size_t k = 1; k < n; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) {
        passed = false;
        break;
      }
    }
    if (!passed)
      break;
    i += n;
  }
  XmlEncoding scan = passed ? XmlEncodingUtf8 : XmlEncodingAscii;
  if (!useDeclaration)
    return scan;
  size_t limit = length < 200 ? length : 200;
  std::string head(reinterpret_cast<const char*>(b), limit);
  head.resize(strnlen(head.c_str(), limit));
  size_t at = head.find("encoding");
  if (at == std::string::npos)
    return scan;
  size_t p = at + 8;
  auto skipBlanks = [&] {
    while (p < head.size() && isXmlBlank(head[p]))
      ++p;
  };
  skipBlanks();
  if (p >= head.size() || head[p] != '=')
    return scan;
  ++p;
  skipBlanks();
  // Only a quoted name after "encoding =" counts, with blanks allowed around '=' and inside the
  // opening quote.
  if (p >= head.size() || (head[p] != '"' && head[p] != '\''))
    return scan;
  ++p;
  skipBlanks();
  const char* name = head.c_str() + p;
  auto starts = [&](const char* prefix) { return strncasecmp(name, prefix, strlen(prefix)) == 0; };
  // A declared UTF-8 whose bytes failed the scan gives XmlEncodingError. Any unrecognised name
  // falls back to Ascii.
  if (starts("utf-8") || starts("utf8"))
    return passed ? XmlEncodingUtf8 : XmlEncodingError;
  if (starts("shiftjis") || starts("shift-jis") || starts("sjis"))
    return XmlEncodingShiftJis;
  if (starts("GB2312"))
    return XmlEncodingGb2312;
  if (starts("Big5"))
    return XmlEncodingBig5;
  if (starts("GBK"))
    return XmlEncodingGbk;
  return XmlEncodingAscii;
}

// Before parsing, up to 200 bytes choose the process-wide encoding when more than 24 were read. An
// XmlEncodingError guess lies outside 1 to 6, so setGlobalOptions keeps the current encoding. The
// three flags are passed back unchanged.
XmlNode XmlNode::openFileOrExit(const char* path, const char* firstTag) {
  if (FILE* f = path ? fopen(path, "rbe") : nullptr) {
    unsigned char head[200];
    size_t n = fread(head, 1, sizeof head, f);
    fclose(f);
    if (n > 24) {
      XmlEncoding e = n >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF
                          ? XmlEncodingUtf8
                          : guessEncoding(head, n, true);
      const xmlimpl::Options& o = xmlimpl::options();
      setGlobalOptions(e, o.skipOnlyUtf8Bom, o.dropWhiteSpace, o.mergeCommentsInText);
    }
  }
  XmlResults r;
  XmlNode node = parseFile(path, firstTag, &r);
  if (r.error != XmlErrorNone) {
    // Any nonzero code ends the process, including the success codes 1 and 2. For code 11 the
    // message also names the expected first tag.
    bool first = r.error == XmlErrorFirstTagNotFound;
    printf("XML Parsing error inside file '%s'.\n%s\nAt line %i, column %i.\n%s%s%s", path,
           errorText(r.error), r.line, r.column, first ? "First Tag should be '" : "",
           first && firstTag ? firstTag : "", first ? "'.\n" : "");
    fflush(stdout);
    exit(255);
  }
  return node;
}
