// Fuzzes the command line: any argument list either sets parameters, calls
// the help handler for a help option, or ends in the "Bad argument" error
// naming the first argument that could not be used (a string value that is
// not UTF-8 ends in the UTF-8 error); and every value that the command line
// set, written back in each argument form, sets the same value in a fresh
// group.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "loc/Localize.h"
#include "plat/CommandLine.h"
#include "plat/ConfigParameter.h"
#include "plat/Configuration.h"
#include "plat/LogSrc.h"
#include "plat/Utf8.h"
#include "plat/fuzz/FuzzSupport.h"

namespace {

const char* const kModes[] = {"Fast", "slow", "Off", nullptr};

struct Group {
  Group() : group("Fuzz", nullptr) { group.logChanges = false; }
  plat::Configuration group;
  plat::BoolParameter flag{"Flag", "f", false, false, &group};
  plat::IntParameter level{"Level", "l", 1, false, &group, 0, 100};
  plat::StringParameter name{"Name", "n", "", false, &group};
  plat::EnumParameter mode{"Mode", "m", "slow", kModes, false, &group};
};

int helpCalls = 0;
int helpKind = -1;
void help(int kind, plat::Configuration*) {
  helpCalls++;
  helpKind = kind;
}

// A null-terminated argument array over copies of the texts.
struct Args {
  explicit Args(const std::vector<std::string>& texts) : copies(texts) {
    for (std::string& t : copies)
      pointers.push_back(t.data());
    pointers.push_back(nullptr);
  }
  std::vector<std::string> copies;
  std::vector<char*> pointers;
};

enum class Result { Done, BadArgument, BadUtf8 };

Result run(plat::Configuration& group, const std::vector<std::string>& texts, bool withHelp,
           std::string* message = nullptr) {
  Args args(texts);
  try {
    plat::processCommandLine(group, args.pointers.data(), withHelp ? help : nullptr);
    return Result::Done;
  } catch (const plat::BadCmdLineArg& e) {
    FUZZ_CHECK(strcmp(e.typeName(), "BadCmdLineArg") == 0);
    if (message)
      *message = e.message();
    return Result::BadArgument;
  } catch (const plat::BadUtf8&) {
    return Result::BadUtf8;
  }
}

void checkWrittenBack(Group& source) {
  plat::ConfigParameter* params[] = {&source.flag, &source.level, &source.name, &source.mode};
  for (int form = 0; form < 5; form++) {
    std::vector<std::string> texts;
    for (plat::ConfigParameter* p : params) {
      if (!p->hasPriority(10))
        continue;
      std::string name = p->getName();
      std::string value = p->getStringAt(10).c_str();
      bool isBool = strcmp(p->typeName(), "bool") == 0;
      switch (form) {
        case 0: texts.push_back("-" + name + "=" + value); break;
        case 1: texts.push_back("--" + name + "=" + value); break;
        case 2: texts.push_back(name + "=" + value); break;
        case 3:
          for (char& c : name)
            c = static_cast<char>(c ^ 0x20);  // other letter case
          texts.push_back("-" + name + "=" + value);
          break;
        default:
          // The value as its own argument (a bool's off form needs "=").
          if (isBool) {
            texts.push_back(value == "1" ? "-" + name : "-" + name + "=0");
          } else {
            texts.push_back("-" + name);
            texts.push_back(value);
          }
      }
    }
    auto fresh = std::make_unique<Group>();
    std::string message;
    if (run(fresh->group, texts, false, &message) != Result::Done) {
      fprintf(stderr, "form %d refused: %s\n", form, message.c_str());
      abort();
    }
    for (plat::ConfigParameter* p : params) {
      plat::ConfigParameter* q = fresh->group.findParam(p->getName());
      FUZZ_CHECK(q->hasPriority(10) == p->hasPriority(10));
      FUZZ_CHECK(strcmp(q->getString().c_str(), p->getString().c_str()) == 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLogging();
  // English texts for the error.
  plat::Configuration::global().setParam("Locale", "en", 10);
  loc::Localize::instance().init({});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  bool withHelp = input.ConsumeBool();
  std::vector<std::string> texts;
  while (input.remaining_bytes() > 0 && texts.size() < 8) {
    std::string t = input.ConsumeRandomLengthString(32);
    texts.push_back(t.c_str());
  }
  for (const std::string& t : texts) {
    auto scratch = std::make_unique<Group>();
    try {
      plat::setFromArg(scratch->group, t.c_str(), 10);
    } catch (const plat::BadUtf8&) {
    }
    plat::isHelpArg(t.c_str());
  }

  // Where the loop stops, on its own.
  auto probe = std::make_unique<Group>();
  Args args(texts);
  char** cursor = args.pointers.data();
  bool complete;
  helpCalls = 0;
  try {
    complete = plat::processArgs(probe->group, &cursor, withHelp ? help : nullptr);
  } catch (const plat::BadUtf8&) {
    return 0;
  }
  size_t stop = static_cast<size_t>(cursor - args.pointers.data());
  FUZZ_CHECK(complete == (stop == texts.size()));
  if (!complete) {
    const std::string& arg = texts[stop];
    bool isHelp = withHelp && plat::isHelpArg(arg.c_str());
    FUZZ_CHECK(helpCalls == (isHelp ? 1 : 0));
    if (isHelp) {
      std::string next = stop + 1 < texts.size() ? texts[stop + 1] : "";
      int kind = strcasecmp(next.c_str(), "all") == 0 ? 1 : strcasecmp(next.c_str(), "xml") == 0 ? 2 : 0;
      FUZZ_CHECK(helpKind == kind);
    }
  } else {
    FUZZ_CHECK(helpCalls == 0);
  }

  // The whole command line: done, or the error naming that argument.
  auto group = std::make_unique<Group>();
  std::string message;
  Result result = run(group->group, texts, withHelp, &message);
  FUZZ_CHECK(result != Result::BadUtf8);
  FUZZ_CHECK((result == Result::Done) == complete);
  if (result == Result::BadArgument) {
    std::string expected = "Bad argument '" + texts[stop] + "'.";
    if (withHelp)
      expected += "  Run with -help for usage.";
    FUZZ_CHECK(message.size() <= 255);
    FUZZ_CHECK(expected.compare(0, message.size(), message) == 0);
    FUZZ_CHECK(message.size() == expected.size() || message.size() >= 252);
    if (plat::isValidUtf8(expected.c_str()))
      FUZZ_CHECK(plat::isValidUtf8(message.c_str()));
  }
  checkWrittenBack(*group);
  return 0;
}
