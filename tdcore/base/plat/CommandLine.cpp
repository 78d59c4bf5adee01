/*
 * Turns a null-terminated argument list into parameter settings at priority 10, prints the usage
 * text, and logs every parameter. processCommandLine drives processArgs, which for each argument
 * tries setFromArg, then the "-name value" pair, then the help handler, and stops at the first
 * argument it cannot use. printUsage calls printHelp, which walks child groups recursively. The
 * tdutil part keeps the product text and the help handler, which exits the process.
 */
#include "plat/CommandLine.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "loc/ArgList.h"
#include "loc/LocaleSetter.h"
#include "loc/Localize.h"
#include "plat/DString.h"
#include "plat/LogDest.h"
#include "plat/LogSrc.h"
#include "plat/StrUtil.h"
#include "plat/Utf8.h"
#include "plat/XmlConfig.h"

namespace plat {

namespace {

LogSrc vlog("Configuration");

constexpr int kUsageWidth = 79;
constexpr int kNameWidth = 14;

bool caseLess(const ConfigParameter* a, const ConfigParameter* b) {
  return strcasecmp(a->getName(), b->getName()) < 0;
}

// Text wrapped to `width` columns; continuation lines indented by `indent`.
// Widths are measured in the user's character set.
std::string wrapped(const char* text, int width, int indent) {
  DString d(text);
  loc::wordWrapInLocale(d, width, indent);
  return d.c_str();
}

// Bytes after the last newline, or the whole length when there is none; for example, "ab\ncde"
// gives 3.
size_t lastLineLength(const std::string& text) {
  size_t nl = text.rfind('\n');
  return nl == std::string::npos ? text.size() : text.size() - nl - 1;
}

}  // namespace

BadCmdLineArg::BadCmdLineArg(const char* message) : Exception(message) { setTypeName("BadCmdLineArg"); }

bool setFromArg(Configuration& group, const char* arg, int priority) {
  if (!arg)
    return false;
  const char* name;
  // Examples: "--level=3" and "-level=3" give "level=3", "a=b" is used as it is, and "foo" is not
  // a setting.
  if (arg[0] == '-')
    name = arg[1] == '-' ? arg + 2 : arg + 1;
  else if (strchr(arg, '='))
    name = arg;
  else
    return false;
  const char* eq = strchr(name, '=');
  if (!eq)
    return group.setParam(name, nullptr, priority);
  // The length is passed because the name is not terminated at '='.
  return group.setParamN(name, static_cast<int>(eq - name), eq + 1, priority);
}

bool isHelpArg(const char* arg) {
  if (!arg)
    return false;
  for (const char* word : {"-help", "--help", "-h", "/?"})
    if (strcasecmp(arg, word) == 0)
      return true;
  return false;
}

bool processArg(Configuration& group, char*** cursor) {
  char* arg = **cursor;
  if (setFromArg(group, arg, 10))
    return true;
  // Only one leading dash is stripped; the pair is used only when a next element exists and
  // setParam accepts it.
  if (arg[0] == '-' && (*cursor)[1] && group.setParam(arg + 1, (*cursor)[1], 10)) {
    ++*cursor;  // the caller's own step passes the value
    return true;
  }
  return false;
}

// True when the null terminator is reached; otherwise the cursor stays on the unusable argument.
// The help handler runs first, and tdutil's handler exits, so false then never comes back.
bool processArgs(Configuration& group, char*** cursor, HelpHandler help) {
  while (true) {
    char* arg = **cursor;
    if (!arg)
      return true;
    if (setFromArg(group, arg, 10)) {
      ++*cursor;
      continue;
    }
    char* next = (*cursor)[1];
    if (arg[0] == '-' && next && group.setParam(arg + 1, next, 10)) {
      *cursor += 2;
      continue;
    }
    if (help && isHelpArg(arg)) {
      int kind = 0;
      if (next)
        kind = strcasecmp(next, "all") == 0 ? 1 : strcasecmp(next, "xml") == 0 ? 2 : 0;
      help(kind, &group);
    }
    return false;
  }
}

void processCommandLine(Configuration& group, char** args, HelpHandler help) {
  char** cursor = args;
  if (processArgs(group, &cursor, help))
    return;
  String message = loc::formatArgs(LOC_TR_RAW("plat_bad_argument"), loc::ArgList(*cursor));
  // The message goes into a buffer of Exception::kTextSize bytes before the exception is built.
  char text[Exception::kTextSize] = "";
  strAppend(text, sizeof text, message.c_str());
  if (help) {
    strAppend(text, sizeof text, "  ");
    strAppend(text, sizeof text, LOC_TR("plat_run_with_help"));
  }
  throw BadCmdLineArg(text);
}

void printHelp(Configuration& group, bool all, bool showValues, FILE* out, int width, int nameWidth) {
  if (group.getTitleKey())
    fprintf(out, "%s:\n", loc::translate(group.getTitleKey(), __FILE__, __LINE__, false));
  else
    fprintf(out, "%s Parameters:\n", group.getName());

  std::vector<ConfigParameter*> params;
  for (ConfigParameter* p = group.head(); p; p = p->getNext()) {
    // Names starting with '_' are always hidden; advanced parameters appear only when all is set.
    if (p->getName()[0] == '_' || (!all && p->isAdvanced()))
      continue;
    params.push_back(p);
  }
  // A stable sort keeps declaration order among names that differ only in case.
  std::stable_sort(params.begin(), params.end(), caseLess);

  for (ConfigParameter* p : params) {
    std::string value;
    if (showValues) {
      String current = p->getString();
      value = std::string("(") + LOC_TR("plat_configuration_help_default") + "=" + current.c_str() + ")";
    }
    char head[64];
    // Two spaces and " - " add 5 to the padded name, so continuation lines indented by nameWidth +
    // 5 line up under the description; with nameWidth 14 that is column 19.
    snprintf(head, sizeof head, "  %-*s - ", nameWidth, p->getName());
    std::string line = head;
    const char* desc = p->getDescription();
    line += desc ? desc : "";
    line = wrapped(line.c_str(), width, nameWidth + 5);
    // The default goes on the last line when it fits within width, otherwise on its own indented
    // line, and the result is wrapped again. Binary parameters never show one.
    if (strcmp(p->typeName(), "binary") != 0 && !value.empty()) {
      if (static_cast<size_t>(utf8Width(value.c_str())) + lastLineLength(line) < static_cast<size_t>(width))
        line += " " + value;
      else
        line += "\n" + std::string(static_cast<size_t>(nameWidth + 5), ' ') + value;
      line = wrapped(line.c_str(), width, nameWidth + 5);
    }
    fprintf(out, "%s\n", line.c_str());
  }

  for (Configuration* child : group.getChildren())
    printHelp(*child, all, showValues, out, width, nameWidth);
}

void printUsage(Configuration& group, bool all, bool showValues) {
  std::string intro = wrapped(LOC_TR("plat_configuration_param_usage"), kUsageWidth, 0);
  printf("%s\n\n", intro.c_str());
  printHelp(group, all, showValues, stdout, kUsageWidth, kNameWidth);
  if (all) {
    printf("\n%s\n", LOC_TR("plat_configuration_log_names_title"));
    std::string names;
    LogSrc::printNames(kUsageWidth, names);
    fputs(names.c_str(), stdout);
    printf("\n%s\n", LOC_TR("plat_configuration_log_dests_title"));
    for (LogDest* dest = LogDest::first(); dest; dest = dest->next())
      if (dest->name() && *dest->name())
        printf("  %s\n", dest->name());
  }
  fflush(stdout);
}

void logParams(Configuration& group) {
  std::vector<ConfigParameter*> params;
  for (ParamIterator it(&group, true); it.current(); it.next())
    if (it.current()->getName()[0] != '_')
      params.push_back(it.current());
  // Highest priority first, then by name regardless of case.
  std::stable_sort(params.begin(), params.end(), [](ConfigParameter* a, ConfigParameter* b) {
    int pa = a->getPriority(), pb = b->getPriority();
    if (pa != pb)
      return pa > pb;
    return strcasecmp(a->getName(), b->getName()) < 0;
  });
  for (ConfigParameter* p : params) {
    int priority = p->getPriority();
    // Defaults log at level 100 and set values at 30; after startup, lines above the log's current
    // level are skipped.
    int level = priority <= 0 ? 100 : 30;
    if (isLogStartupComplete() && level > vlog.level())
      continue;
    char word[32];
    // Priority 0 reads "Default" and 10 "Preference"; 30 and above read "Policy", noting when a
    // preference is also set; anything else shows its number.
    if (priority == 0)
      snprintf(word, sizeof word, "Default");
    else if (priority == 10)
      snprintf(word, sizeof word, "Preference");
    else if (priority >= 30)
      snprintf(word, sizeof word, "%s", p->hasPriority(10) ? "Policy overriding preference" : "Policy");
    else
      snprintf(word, sizeof word, "Priority %d", priority);
    String value = p->getStringAt(priority);
    vlog.writef(level, "%s=%s (%s)", p->getName(), value.c_str(), word);
  }
}

}  // namespace plat

namespace tdutil {

namespace {

std::string productInfoText;

// The product information and an empty line (nothing when there is none).
void printProductInfo() {
  if (!productInfoText.empty())
    printf("%s\n\n", productInfoText.c_str());
}

}  // namespace

void setProductInfoText(const char* text) { productInfoText = text ? text : ""; }

// Kind 2 writes the parameters as XML; any other kind prints the product text and the usage with
// values, the full usage for kind 1. Both exit with status 0.
void handleHelpOption(int kind, plat::Configuration* group) {
  if (kind == 2) {
    plat::XmlConfig::writeHelp(group, stdout);
  } else {
    printProductInfo();
    plat::printUsage(*group, kind == 1, true);
  }
  fflush(stdout);
  exit(0);
}

}  // namespace tdutil
