// The command line as parameter settings, the usage text, and the log dump of
// every parameter with the priority that set it.
#pragma once

#include <cstdio>

#include "plat/Configuration.h"
#include "plat/Exception.h"

namespace plat {

// An argument that is neither a setting nor a help option; type name
// "BadCmdLineArg".
class BadCmdLineArg : public Exception {
public:
  explicit BadCmdLineArg(const char* message);
};

// kind 0: usage, 1: full usage ("all"), 2: the parameters as XML ("xml").
using HelpHandler = void (*)(int kind, Configuration* group);

// Sets every argument (the list is null-terminated, without the program
// name) at priority 10. A help option calls `help`; an argument that cannot
// be used throws BadCmdLineArg.
void processCommandLine(Configuration& group, char** args, HelpHandler help);
// The argument loop; leaves the cursor on the first argument it cannot use.
bool processArgs(Configuration& group, char*** cursor, HelpHandler help);
// One step for callers that iterate themselves: the one-argument forms, else
// the two-argument form, after which the cursor is left on the value.
bool processArg(Configuration& group, char*** cursor);
// name=value, -name[=value], --name[=value].
bool setFromArg(Configuration& group, const char* arg, int priority);
// "-help", "--help", "-h" or "/?", in any case.
bool isHelpArg(const char* arg);

void printUsage(Configuration& group, bool all, bool showValues);
void printHelp(Configuration& group, bool all, bool showValues, FILE* out, int width, int nameWidth);
// Every parameter with its value and the priority that set it, on the
// "Configuration" log.
void logParams(Configuration& group);

}  // namespace plat

namespace tdutil {

// The program's help handler: the parameters as XML for kind 2, otherwise the
// product information text and the usage; then exits with status 0.
[[noreturn]] void handleHelpOption(int kind, plat::Configuration* group);

// The product information printed before the usage (empty: none).
void setProductInfoText(const char* text);

}  // namespace tdutil
