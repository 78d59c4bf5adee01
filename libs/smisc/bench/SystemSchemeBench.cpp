// System-scheme values of 1,000 and 10,000 principals (accounts and groups of
// this machine mixed with names it does not know) loaded into the permissions
// editor of a headless dialog, shown (laid out and painted) and saved back.
// The user and group database answers slowly, so the time spent in the name
// resolver is measured apart, and each principal must be looked up once:
//   lookups_per_principal  resolver calls per principal and run (1 expected)
//   resolver_ms            time inside the resolver per run
//   own_ms                 the rest: parsing, sorting, rows, layout, saving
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
#include "plat/Timer.h"
#include "rfb/FullFramePixelBuffer.h"
#include "rfb/ManagedPixelBuffer.h"
#include "rfb/PixelFormat.h"
#include "smisc/NameResolverSystemAuth.h"
#include "smisc/PermissionsControl.h"
#include "smisc/PermissionsSchemeSystemAuth.h"
#include "sui/PermissionsEditor.h"
#include "sysauth/SecurityPrincipal.h"
#include "tdauth/Permissions.h"
#include "zoz/MuDialog.h"
#include "zoz/MuLayout.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/MuButtonWvw.h"
#include "zoz/wvw/MuCheckWvw.h"
#include "zoz/wvw/MuChoiceWvw.h"
#include "zoz/wvw/MuFrameWvw.h"
#include "zoz/wvw/MuImageWvw.h"
#include "zoz/wvw/MuListWvw.h"
#include "zoz/wvw/MuStaticWvw.h"
#include "zoz/wvw/MuTextWvw.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"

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

// The editor as the main dialog holds it.
class Editor : public sui::PermissionsEditor {
public:
  zoz::MuDialog* getDialog() override { return dialog; }
  plat::Configuration* getConfiguration() override { return &plat::Configuration::global(); }
  zoz::MuDialog* dialog = nullptr;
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

// A headless dialog holding the editor with its System scheme current.
struct Bench {
  Bench() {
    tdauth::Permissions::ensureBuiltins();
    zoz::muButtonFactory = zoz::MuButtonWvw::factory;
    zoz::muCheckFactory = zoz::MuCheckWvw::factory;
    zoz::muChoiceFactory = zoz::MuChoiceWvw::factory;
    zoz::muFrameFactory = zoz::MuFrameWvw::factory;
    zoz::muImageFactory = zoz::MuImageWvw::factory;
    zoz::muListFactory = zoz::MuListWvw::factory;
    zoz::muStaticFactory = zoz::MuStaticWvw::factory;
    zoz::muTextFactory = zoz::MuTextWvw::factory;
    dialog.reset(zoz::MuDialog::create("dlg", "Permissions", {520, 640}, 0, nullptr, nullptr));
    editor.dialog = dialog.get();
    main = zoz::MuLayout::create(dialog.get(), "main", zoz::MuLayout::Vertical);
    editor.buildLayout(main);
    dialog->setShown(true);
    scheme = new smisc::PermissionsSchemeSystemAuth(&editor);
    editor.addScheme("System", scheme);
  }
  ~Bench() {
    dialog.reset();
    smisc::permissionsParam().unsetParam(plat::kPriorityPreference, false);
  }

  // Lays the dialog out and paints it, as the window does after a change.
  void show() {
    dialog->relayout();
    auto& content = static_cast<zoz::HeadlessDialog*>(dialog.get())->content();
    int stride = 0;
    rfb::u8* data = buffer.getPixelsRW(buffer.getRect(), &stride);
    rfb::FullFramePixelBuffer view(buffer.getPf(), buffer.getRect(), nullptr, data, stride);
    content.paint(view);
  }

  plat::TimerManager timers;
  zoz::HeadlessUi ui;
  Editor editor;
  std::unique_ptr<zoz::MuDialog> dialog;
  zoz::MuLayout* main = nullptr;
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
    bench.editor.setScheme(bench.scheme);
    bench.show();
    bench.scheme->save(0, 0);
    measured += Clock::now() - start;
  }
  sysauth::SecurityPrincipal::setNameResolver(nullptr);
  if (bench.editor.getList()->rowCount() != count || bench.scheme->getPrincipals().size() != count)
    state.SkipWithError("not every principal was loaded");
  const double runs = static_cast<double>(state.iterations());
  const double inResolver = std::chrono::duration<double, std::milli>(timed.spent).count() / runs;
  state.counters["lookups_per_principal"] = static_cast<double>(timed.calls) / (runs * count);
  state.counters["resolver_ms"] = inResolver;
  // The wall time of a run less the resolver's.
  state.counters["own_ms"] = std::chrono::duration<double, std::milli>(measured).count() / runs - inResolver;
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
