// System-scheme values of 1,000 and 10,000 principals (accounts and groups of
// this machine mixed with names it does not know) loaded into the permissions
// editor of a headless dialog, shown (laid out and painted) and saved back.
// The user and group database answers slowly, so the time spent in the name
// resolver is measured apart, and each principal must be looked up once:
//   lookups_per_principal  resolver calls per principal and run (1 expected)
//   resolver_ms            time inside the resolver per run
//   own_ms                 the rest: parsing, sorting, rows, layout, saving
//   us_per_principal       a run's time over the principals
// A second family runs the same with an in-memory resolver, which leaves
// the scheme's and the editor's own cost alone. All costs should grow
// linearly: 10,000 principals within 12 times the time of 1,000.
#include <benchmark/benchmark.h>
#include <grp.h>
#include <pwd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "plat/Configuration.h"
#include "rfb/ManagedPixelBuffer.h"
#include "rfb/PixelFormat.h"
#include "smisc/NameResolverSystemAuth.h"
#include "smisc/PermissionsControl.h"
#include "smisc/PermissionsSchemeSystemAuth.h"
#include "sui/PermissionsEditor.h"
#include "sui/tests/SchemeHostTestUtil.h"
#include "sysauth/SecurityPrincipal.h"
#include "zoz/wvw/testsupport/DialogScreenshot.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counts the resolver's calls and the time spent in them.
class TimedResolver : public sysauth::SecurityPrincipal::NameResolver {
public:
  explicit TimedResolver(sysauth::SecurityPrincipal::NameResolver& inner) : inner_(inner) {}
  std::optional<std::string> resolveDisplayName(const char* name, const char* alternativeName,
                                                bool isGroup) override {
    const Clock::time_point start = Clock::now();
    std::optional<std::string> answer = inner_.resolveDisplayName(name, alternativeName, isGroup);
    spent += Clock::now() - start;
    calls++;
    return answer;
  }
  std::string canonicalName(const char* name, bool isGroup) override { return inner_.canonicalName(name, isGroup); }

  Clock::duration spent{};
  long calls = 0;

private:
  sysauth::SecurityPrincipal::NameResolver& inner_;
};

// Answers from memory, as fast as a resolver can.
class MemoryResolver : public sysauth::SecurityPrincipal::NameResolver {
public:
  std::optional<std::string> resolveDisplayName(const char* name, const char*, bool isGroup) override {
    return std::string(isGroup ? "Group (" : "User (") + (name ? name : "") + ")";
  }
  std::string canonicalName(const char* name, bool) override { return name ? name : ""; }
};

// The accounts and groups of this machine, as principal texts.
std::vector<std::string> existingPrincipals() {
  std::vector<std::string> out;
  setpwent();
  while (struct passwd* pw = getpwent())
    out.push_back(std::string(pw->pw_name) + ":d");
  endpwent();
  setgrent();
  while (struct group* gr = getgrent())
    out.push_back(std::string("%") + gr->gr_name + ":v");
  endgrent();
  return out;
}

// `count` principals: every tenth an account or group of this machine, the
// others names it does not know (a third of them groups), in no order.
std::string makeValue(int count) {
  static const std::vector<std::string> existing = existingPrincipals();
  const char* const perms[] = {"d", "f", "v", "s!k", "skp!c"};
  std::string value;
  unsigned seed = 12345;
  for (int i = 0; i < count; i++) {
    seed = seed * 1103515245u + 12345u;
    if (!value.empty())
      value += ',';
    if (i % 10 == 0 && !existing.empty()) {
      value += existing[(seed >> 8) % existing.size()];
      continue;
    }
    if (i % 3 == 0)
      value += '%';
    value += "nobody-" + std::to_string((seed >> 4) % 1000003) + "-x" + std::to_string(i);
    value += ':';
    value += perms[(seed >> 12) % 5];
  }
  return value;
}

// The editor in a headless dialog with the System scheme registered.
struct Bench {
  Bench() {
    auto owned = std::make_unique<smisc::PermissionsSchemeSystemAuth>(&host.editor);
    scheme = owned.get();
    host.editor.addScheme("System", owned.release());
  }
  ~Bench() { smisc::permissionsParam().unsetParam(plat::kPriorityPreference, false); }

  // Lays the dialog out and paints it, as the window does after a change.
  void show() {
    host.dialog->relayout();
    zoz::paintDialogInto(host.dialog.get(), buffer);
  }

  suitest::SchemeHostSetup host{&plat::Configuration::global()};
  smisc::PermissionsSchemeSystemAuth* scheme = nullptr;
  rfb::ManagedPixelBuffer buffer{rfb::PixelFormat::rgb888(), rfb::Rect(0, 0, 520, 640)};
};

void loadShowSave(benchmark::State& state, sysauth::SecurityPrincipal::NameResolver& resolver) {
  const int count = static_cast<int>(state.range(0));
  const std::string value = makeValue(count);
  Bench bench;
  TimedResolver timed(resolver);
  sysauth::SecurityPrincipal::setNameResolver(&timed);
  Clock::duration measured{};
  for (auto _ : state) {
    state.PauseTiming();
    smisc::permissionsParam().setParam(value.c_str(), plat::kPriorityPreference);
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    bench.host.editor.setScheme(bench.scheme);
    bench.show();
    bench.scheme->save(0, 0);
    measured += Clock::now() - start;
  }
  sysauth::SecurityPrincipal::setNameResolver(nullptr);
  if (bench.host.editor.getList()->rowCount() != count || bench.scheme->getPrincipals().size() != count)
    state.SkipWithError("not every principal was loaded");
  const double runs = static_cast<double>(state.iterations());
  const double inResolver = std::chrono::duration<double, std::milli>(timed.spent).count() / runs;
  state.counters["lookups_per_principal"] = static_cast<double>(timed.calls) / (runs * count);
  state.counters["resolver_ms"] = inResolver;
  const double perRun = std::chrono::duration<double, std::milli>(measured).count() / runs;
  // The wall time of a run less the resolver's.
  state.counters["own_ms"] = perRun - inResolver;
  // Linear cost keeps this flat: 10,000 within 12 times 1,000 is at most
  // 1.2 times the figure of 1,000.
  state.counters["us_per_principal"] = perRun * 1000 / count;
}

void BM_SystemSchemeLoadShowSave(benchmark::State& state) {
  smisc::NameResolverSystemAuth resolver;
  loadShowSave(state, resolver);
}
BENCHMARK(BM_SystemSchemeLoadShowSave)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SystemSchemeLoadShowSaveMemoryResolver(benchmark::State& state) {
  MemoryResolver resolver;
  loadShowSave(state, resolver);
}
BENCHMARK(BM_SystemSchemeLoadShowSaveMemoryResolver)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
