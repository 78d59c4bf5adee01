// Quoting and splitting of command lines by the rules Windows programs use for
// their argument strings: blanks separate arguments, double quotes group them,
// backslashes escape double quotes.
#pragma once

#include <string>
#include <vector>

namespace plat {

class DString;

// Appends `arg` to `cmdLine` (after a blank when cmdLine is not empty), quoted
// when it is empty or holds a blank, tab, line feed or double quote.
void appendQuotedArg(std::string& cmdLine, const char* arg);
void appendQuotedArg(DString& cmdLine, const char* arg);

// Appends the arguments of `cmdLine` to `out`.
void splitArgs(std::vector<std::string>& out, const char* cmdLine);

}  // namespace plat
