// Fuzzes the Log setting: any text applies without fault; each source ends up
// with exactly the destinations and levels that a reference of the element
// rules gives (the last matching element wins, bad elements and unknown
// targets are skipped); and messages reach a destination exactly when their
// level is within the source's level for it, in their printable form.
//
// Bad elements are reported on standard error, which this target's options
// close (-close_fd_mask=2).
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>
#include <vector>

#include "plat/LogCapture.h"
#include "plat/LogDest.h"
#include "plat/LogSrc.h"
#include "plat/Utf8.h"
#include "plat/fuzz/FuzzSupport.h"

namespace {

// The names differ in ways the reference's case-blind glob must handle: two differ only in case
// and suffix, one holds a literal '*', and the last begins with bytes above 0x7F.
plat::LogSrc sources[] = {plat::LogSrc("Alpha"), plat::LogSrc("alphaBeta"), plat::LogSrc("Beta"),
                          plat::LogSrc("G*mma"), plat::LogSrc("\xce\x94" "elta")};
// Two captures whose names differ in case, so that targets in the setting are matched against them
// without regard to case.
plat::LogDestCapture cap("cap");
plat::LogDestCapture cap2("Cap2");
plat::LogDestCapture* const dests[] = {&cap, &cap2};

// For each of the sources above, the level each capture gets (-1: none).
using Model = std::vector<std::map<const plat::LogDest*, int>>;

// Splits the setting on commas into pattern:target:level elements and applies each in turn. For
// example, "al*:CAP:30" gives cap level 30 for both Alpha and alphaBeta. A later element
// overwrites an earlier one through the map assignment. onlyCaptures is cleared when a well-formed
// element names a target that is neither capture.
Model reference(const std::string& spec, bool& onlyCaptures) {
  Model model(std::size(sources));
  onlyCaptures = true;
  size_t start = 0;
  // The test uses <= so that an empty setting, or an empty element after a trailing comma, is
  // visited once. Setting start past the end then stops the loop.
  while (start <= spec.size()) {
    size_t end = spec.find(',', start);
    if (end == std::string::npos)
      end = spec.size();
    std::string element = spec.substr(start, end - start);
    start = end + 1;
    size_t c1 = element.find(':');
    // An element with fewer than two colons is skipped. The pattern ends at the first colon and
    // the target at the second; further colons fall into the level text, where strtoll then
    // refuses them.
    size_t c2 = c1 == std::string::npos ? c1 : element.find(':', c1 + 1);
    if (c2 == std::string::npos)
      continue;
    std::string levelText = element.substr(c2 + 1);
    errno = 0;
    char* after = nullptr;
    long long level = strtoll(levelText.c_str(), &after, 10);
    // The level must be decimal text with nothing after it, no overflow, and a value from 0 to
    // INT_MAX. So "", "5x" and "-1" are skipped, while strtoll still accepts a leading space or
    // '+'.
    if (after == levelText.c_str() || *after || errno || level < 0 || level > INT_MAX)
      continue;
    std::string pattern = element.substr(0, c1);
    std::string target = element.substr(c1 + 1, c2 - c1 - 1);
    if (target.empty())
      continue;
    const plat::LogDest* dest = nullptr;
    // There is no break, but the two names differ even without case, so at most one capture
    // matches.
    for (plat::LogDestCapture* d : dests) {
      if (strcasecmp(d->name(), target.c_str()) == 0)
        dest = d;
    }
    // Elements for other destinations may raise the source's overall level, so the check of
    // level() against the captures is skipped for this setting.
    if (!dest) {
      onlyCaptures = false;
      continue;
    }
    for (size_t k = 0; k < std::size(sources); k++) {
      if (fuzz::globReference(pattern.c_str(), sources[k].name(), false))
        model[k][dest] = static_cast<int>(level);
    }
  }
  return model;
}

std::string printable(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7D)
      return plat::makePrintable(text.c_str(), '~').c_str();
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  plat::logStartupComplete();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::string spec = input.ConsumeRandomLengthString(300);
  // The setting is cut at the first NUL, because setLogSetting takes a C string and the stored
  // text is compared with this string.
  spec = spec.c_str();
  plat::setLogSetting(spec.c_str());
  FUZZ_CHECK(plat::getLogSetting() && spec == plat::getLogSetting());

  bool onlyCaptures = true;
  Model model = reference(spec, onlyCaptures);
  for (size_t k = 0; k < std::size(sources); k++) {
    // best is the highest level any capture gets for this source, or -1 when none gets one.
    int best = -1;
    for (plat::LogDestCapture* d : dests) {
      auto it = model[k].find(d);
      int expected = it == model[k].end() ? -1 : it->second;
      if (sources[k].levelFor(d) != expected) {
        fprintf(stderr, "'%s': %s gets %d from %s, expected %d\n", spec.c_str(), sources[k].name(),
                sources[k].levelFor(d), d->name(), expected);
        abort();
      }
      best = std::max(best, expected);
    }
    if (onlyCaptures)
      FUZZ_CHECK(sources[k].level() == best);
  }

  // Messages.
  while (input.remaining_bytes() > 0) {
    size_t k = input.ConsumeIntegralInRange<size_t>(0, std::size(sources) - 1);
    int level = input.ConsumeIntegralInRange<int>(0, 120);
    std::string text = input.ConsumeRandomLengthString(100);
    // The text is cut at the first NUL, since both write calls take C strings.
    text = text.c_str();
    bool lines = input.ConsumeBool();
    // The captures are cleared first, so each holds only this message.
    for (plat::LogDestCapture* d : dests)
      d->clear();
    if (lines)
      sources[k].writeLines(level, text.c_str());
    else
      sources[k].writef(level, "%s", text.c_str());
    std::vector<std::string> expected;
    // writeLines is expected to give one line per newline-separated piece, with empty pieces
    // dropped. For example, "a\n\nb\n" expects "a" and "b". An empty text expects no line, while
    // writef expects one empty line.
    if (lines) {
      size_t start = 0;
      while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
          end = text.size();
        if (end > start)
          expected.push_back(printable(text.substr(start, end - start)));
        start = end + 1;
      }
    } else {
      expected.push_back(printable(text));
    }
    for (plat::LogDestCapture* d : dests) {
      auto it = model[k].find(d);
      // A capture receives the message when the source's level for it is at least the message
      // level. For example, level 30 lets through messages of level 0 to 30.
      bool receives = it != model[k].end() && it->second >= level;
      std::vector<std::string> got = d->texts();
      FUZZ_CHECK(got == (receives ? expected : std::vector<std::string>()));
      for (const plat::LogDestCapture::Line& line : d->lines())
        FUZZ_CHECK(line.level == level && line.source == sources[k].name());
    }
  }
  std::string names;
  // The int passed is taken from the input size, from 0 to 99. Whatever it is, the output must be
  // non-empty and end in a newline.
  plat::LogSrc::printNames(static_cast<int>(size % 100), names);
  FUZZ_CHECK(!names.empty() && names.back() == '\n');
  return 0;
}
