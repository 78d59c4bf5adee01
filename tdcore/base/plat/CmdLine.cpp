/*
 * The two halves are inverses: appendQuotedArg writes an argument so that splitArgs reads back the
 * same string. Backslashes are literal except in a run before a double quote, where each pair
 * stands for one backslash and an odd one escapes the quote.
 */
#include "plat/CmdLine.h"

#include <cstring>

#include "plat/DString.h"

namespace plat {

void appendQuotedArg(std::string& cmdLine, const char* arg) {
  if (!arg)
    arg = "";
  if (!cmdLine.empty())
    cmdLine += ' ';
  if (*arg && !strpbrk(arg, " \t\n\"")) {
    cmdLine += arg;
    return;
  }
  cmdLine += '"';
  for (const char* p = arg;;) {
    size_t backslashes = 0;
    while (*p == '\\') {
      backslashes++;
      p++;
    }
    if (*p == '\0') {
      // Doubled, so that the closing quote stays a quote.
      cmdLine.append(2 * backslashes, '\\');
      break;
    }
    // Example: a\"b becomes "a\\\"b": one backslash before the quote is written as three, then the
    // quote.
    if (*p == '"') {
      cmdLine.append(2 * backslashes + 1, '\\');
      cmdLine += '"';
    } else {
      cmdLine.append(backslashes, '\\');
      cmdLine += *p;
    }
    p++;
  }
  cmdLine += '"';
}

// piece starts empty, so the inner call adds no blank; the separator is added here instead.
void appendQuotedArg(DString& cmdLine, const char* arg) {
  std::string piece;
  appendQuotedArg(piece, arg);
  if (!cmdLine.empty())
    cmdLine.appendRaw(" ", 1);
  cmdLine.appendRaw(piece.data(), static_cast<int>(piece.size()));
}

void splitArgs(std::vector<std::string>& out, const char* cmdLine) {
  if (!cmdLine)
    return;
  std::string current;
  // Tracks whether an argument has begun, so that "" yields an empty argument while runs of blanks
  // yield none.
  bool exists = false;
  bool quoted = false;
  for (const char* p = cmdLine; *p;) {
    if (*p == '\\') {
      size_t backslashes = 0;
      while (*p == '\\') {
        backslashes++;
        p++;
      }
      // Example: three backslashes then a quote give one backslash and a literal quote; four give
      // two backslashes and toggle quoting.
      if (*p == '"') {
        current.append(backslashes / 2, '\\');
        if (backslashes % 2) {
          current += '"';
        } else {
          quoted = !quoted;
        }
        p++;
      } else {
        current.append(backslashes, '\\');
      }
      exists = true;
      continue;
    }
    if (*p == '"') {
      quoted = !quoted;
      exists = true;
      p++;
      continue;
    }
    if (!quoted && (*p == ' ' || *p == '\t')) {
      if (exists)
        out.push_back(std::move(current));
      current.clear();
      exists = false;
      p++;
      continue;
    }
    current += *p++;
    exists = true;
  }
  if (exists)
    out.push_back(std::move(current));
}

}  // namespace plat
