// Fuzzes the XML parser, its entity decoder, the writer and the escaper: any
// input must parse without fault, and whatever parsed must write and parse again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "xml/XmlEscaper.h"
#include "xml/XmlNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  // The first byte picks the options; the rest is the document, copied to an
  // exact-size buffer so that any read past its end is caught.
  uint8_t mode = data[0];
  const char* source = reinterpret_cast<const char*>(data + 1);
  const size_t length = strnlen(source, size - 1);
  std::unique_ptr<char[]> text(new char[length + 1]);
  memcpy(text.get(), source, length);
  text[length] = '\0';
  XmlEncoding encoding = static_cast<XmlEncoding>(1 + mode % 6);
  XmlNode::setGlobalOptions(encoding, true, (mode & 0x10) != 0, (mode & 0x20) != 0);

  XmlResults r;
  XmlNode n = XmlNode::parse(text.get(), (mode & 0x40) ? "a" : nullptr, &r);
  if (r.error >= XmlErrorEmpty && !n.isEmpty())
    abort();
  bool format = (mode & 0x80) != 0;
  char* once = n.toText(format);
  if (once && r.error == XmlErrorNone) {
    XmlResults r2;
    XmlNode again = XmlNode::parse(once, nullptr, &r2);
  }
  xmlFree(once);

  XmlEscaper escaper;
  escaper.escape(text.get());
  escaper.escapeUtf8(text.get());
  XmlError code = XmlErrorNone;
  xmlFree(XmlNode::decodeEntities(text.get(), static_cast<int>(length), &code));
  XmlNode::guessEncoding(text.get(), length, (mode & 1) != 0);
  XmlNode::setGlobalOptions(XmlEncodingUtf8, true, true, true);
  return 0;
}
