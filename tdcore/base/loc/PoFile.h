// Translation files: the subset of the gettext .po format that overrides the
// compiled-in catalogues ("msgid"/"msgstr" pairs, comments, continued strings).
#pragma once

#include "plat/DString.h"

namespace rdr {
class InStream;
}

namespace loc {

// Reads the lines of one .po source and hands over each complete entry; what
// is done with the entries and the errors is the subclass's.
class PoReader {
public:
  virtual ~PoReader() = default;

  // Reads to the end of the stream. A line that needed UTF-8 repair is
  // reported and then read repaired; a line with a syntax error is reported
  // and skipped.
  void read(rdr::InStream& stream);

  // One line, without its line feed; syntax errors throw plat::Exception.
  void handleLine(const char* line);
  // The end of an entry (an empty line, or the end of the source).
  void finishEntry();
  // The msgid read so far.
  const char* msgid() const { return msgid_.c_str(); }

protected:
  // An entry with a non-empty msgid.
  virtual void entry(const char* msgid, const char* msgstr) = 0;
  virtual void badUtf8(int lineNo) = 0;
  virtual void syntaxError(int lineNo, const char* message) = 0;

private:
  enum class State { None, Msgid, Msgstr };
  void handleKeyword(const char* line);
  void reset();

  State state_ = State::None;
  plat::DString msgid_;
  plat::DString msgstr_;
};

// Decodes the quoted string of one .po line (blanks may precede it; the
// closing quote ends the line) and appends it to `out`. Throws
// plat::Exception with "Junk preceding string data", "Junk following string
// data", "Invalid escape at end", "Invalid escape code" or "Missing
// terminator"; `out` is unchanged then.
void parsePoString(const char* s, plat::DString& out);

}  // namespace loc
