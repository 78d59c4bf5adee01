// Writing node trees as text, in memory or into a file.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plat/Exception.h"
#include "xml/XmlInternal.h"
#include "xml/XmlNode.h"

// Serializes a node tree into a std::string. write walks the tree and calls open before a node's
// entries and close after them; tabs indents both. Level -1 means unformatted output with no tabs
// and no newlines.
class XmlWriter {
public:
  // Writes the tree below d at level f (-1: unformatted). Iterative, so deep
  // trees never exhaust the stack.
  static void write(std::string& out, const XmlNodeData* d, int f);

private:
  // Counts of zero or below write nothing, so both a top level of 0 and the unformatted -1 produce
  // no indentation.
  static void tabs(std::string& out, int n) {
    if (n > 0)
      out.append(static_cast<size_t>(n), '\t');
  }
  static void open(std::string& out, const XmlNodeData* d, int f);
  static void close(std::string& out, const XmlNodeData* d, int f);
};

// Nameless nodes print no tag, so their entries show up directly at the caller's level. Attributes
// with a null or empty name are skipped, and a null value prints the bare name.
void XmlWriter::open(std::string& out, const XmlNodeData* d, int f) {
  if (!d->name)
    return;
  tabs(out, f);
  out += '<';
  if (d->isDeclaration)
    out += '?';
  out += d->name;
  out += ' ';
  for (const XmlAttributeData& a : d->attributes) {
    if (!a.name || !*a.name)
      continue;
    out += a.name;
    if (a.value) {
      out += "=\"";
      xmlimpl::appendEscaped(out, a.value);
      out += '"';
    }
    out += ' ';
  }
  // Drops the last space, which always exists because of the space after the name. For example,
  // "b" with no attributes builds "<b " and ends as "<b/>".
  out.pop_back();
  // Declarations end with "?>" and elements without entries close themselves, so close() prints
  // nothing for either.
  if (d->isDeclaration)
    out += "?>";
  else if (!d->order.empty())
    out += '>';
  else
    out += "/>";
  if (f != -1)
    out += '\n';
}

// Mirrors the checks in open() so that each tag open() left unclosed gets exactly one end tag.
void XmlWriter::close(std::string& out, const XmlNodeData* d, int f) {
  if (!d->name || d->isDeclaration || d->order.empty())
    return;
  tabs(out, f);
  out += "</";
  out += d->name;
  out += '>';
  if (f != -1)
    out += '\n';
}

void XmlWriter::write(std::string& out, const XmlNodeData* top, int level) {
  // One frame per open node: the node, its indent level, and the next index into its order list.
  struct Frame {
    const XmlNodeData* d;
    int f;
    size_t pos;
  };
  std::vector<Frame> stack;
  open(out, top, level);
  stack.push_back({top, level, 0});
  while (!stack.empty()) {
    Frame& fr = stack.back();
    const XmlNodeData* d = fr.d;
    // A node's end tag is written only once all of its entries, including nested children, are
    // done.
    if (fr.pos >= d->order.size()) {
      close(out, d, fr.f);
      stack.pop_back();
      continue;
    }
    // Each entry packs the list index above the low two bits, which hold the kind. For example,
    // entry 9 gives index 2 and kind 1. pos is advanced before any push, because fr must not be
    // used after the stack grows.
    int entry = d->order[fr.pos++];
    size_t index = static_cast<size_t>(entry >> 2);
    int f = fr.f;
    switch (entry & 3) {
      case XmlNodeText: {
        // Escaping into a temporary first means an empty text writes nothing, not even indentation
        // or a newline.
        std::string escaped;
        xmlimpl::appendEscaped(escaped, d->texts[index]);
        if (escaped.empty())
          break;
        if (f != -1)
          tabs(out, f + 1);
        out += escaped;
        if (f != -1)
          out += '\n';
        break;
      }
      // Clear sections go out raw, without escaping. They are indented only when there is a
      // non-empty open tag, but in formatted mode they always end with a newline.
      case XmlNodeClear: {
        const XmlClearData& c = d->clears[index];
        if (f != -1 && c.openTag && *c.openTag)
          tabs(out, f + 1);
        if (c.openTag)
          out += c.openTag;
        if (c.text)
          out += c.text;
        if (c.closeTag)
          out += c.closeTag;
        if (f != -1)
          out += '\n';
        break;
      }
      case XmlNodeChild: {
        const XmlNodeData* c = d->children[index];
        // Children of a declaration or a nameless node stay at the parent's level, since no
        // enclosing element wraps them. A nameless root at 0 gives children at 0, while a named
        // element at 0 gives children at 1.
        int cf = f == -1 ? -1 : (d->isDeclaration || !d->name ? f : f + 1);
        open(out, c, cf);
        stack.push_back({c, cf, 0});  // invalidates fr
        break;
      }
      default:
        break;
    }
  }
}

// A null record yields nullptr and a size of 0. Formatting applies only when the caller asks for
// it and the global dropWhiteSpace option is set; otherwise output is unformatted.
char* XmlNode::toText(bool format, int* size) const {
  if (!d_) {
    if (size)
      *size = 0;
    return nullptr;
  }
  std::string out;
  XmlWriter::write(out, d_, format && xmlimpl::options().dropWhiteSpace ? 0 : -1);
  // Keeps the length within the int that is reported through size.
  PLAT_ASSERT(out.size() < 0x7FFFFFFF);
  if (size)
    *size = static_cast<int>(out.size());
  return xmlimpl::dupText(out.data(), out.size());
}

// A null record counts as success and creates no file. A declaration is prepended unless the tree
// has its own, meaning the root is a declaration or the first child of a nameless root is one. The
// global encoding option overrides the given encoding name, and UTF-8 also writes a byte-order
// mark.
XmlError XmlNode::writeToFile(const char* path, const char* encodingName, bool format) const {
  if (!d_)
    return XmlErrorNone;
  FILE* f = path ? fopen(path, "wbe") : nullptr;
  if (!f)
    return XmlErrorCannotOpenWriteFile;
  bool ok = true;
  bool ownDeclaration =
      d_->isDeclaration || (!d_->name && !d_->children.empty() && d_->children[0]->isDeclaration);
  XmlEncoding encoding = xmlimpl::options().encoding;
  static const unsigned char bom[3] = {0xEF, 0xBB, 0xBF};
  if (!ownDeclaration) {
    const char* name = encodingName ? encodingName : "ISO-8859-1";
    if (encoding == XmlEncodingUtf8) {
      ok = fwrite(bom, 1, 3, f) == 3;
      name = "utf-8";
    } else if (encoding == XmlEncodingShiftJis) {
      name = "SHIFT-JIS";
    }
    // Short-circuits so that a failed byte-order mark skips the declaration.
    ok = ok && fprintf(f, "<?xml version=\"1.0\" encoding=\"%s\"?>\n", name) > 0;
  } else if (encoding == XmlEncodingUtf8) {
    ok = fwrite(bom, 1, 3, f) == 3;
  }
  int n = 0;
  char* text = toText(format, &n);
  if (ok && n > 0)
    ok = fwrite(text, 1, static_cast<size_t>(n), f) == static_cast<size_t>(n);
  // The text is freed even when writing was skipped. A failing fclose also counts as an error,
  // since buffered data is flushed there.
  xmlFree(text);
  if (fclose(f) != 0)
    ok = false;
  return ok ? XmlErrorNone : XmlErrorCannotWriteFile;
}
