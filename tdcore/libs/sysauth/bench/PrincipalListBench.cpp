// Parsing, ordering and formatting a long principal list, against sorting and
// joining the same pieces with the standard library.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sysauth/SecurityPrincipal.h"

namespace {

// Size of the shared input and the item count reported per iteration by every benchmark.
constexpr int kPrincipals = 10000;

// Mixed users and groups (one in three), names of mixed case, common
// permission strings.
std::vector<std::string> makePieces() {
  // Fixed seed, so each run and each benchmark works on the same pieces.
  std::mt19937 random(42);
  const char* const perms[] = {"d", "f", "v", "s!k", "ckps!q", "dlht!w", ""};
  const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::vector<std::string> pieces;
  pieces.reserve(kPrincipals);
  for (int i = 0; i < kPrincipals; ++i) {
    // random() % 3 == 0 makes about one piece in three a group.
    std::string piece = random() % 3 == 0 ? "%" : "";
    // Names of 4 to 12 letters: 4 plus a remainder from 0 to 8.
    for (int n = 4 + static_cast<int>(random() % 9); n > 0; --n)
      piece += letters[random() % (sizeof letters - 1)];
    piece += ':';
    // Any of the seven strings, including the empty one, which leaves the piece ending in a colon.
    piece += perms[random() % 7];
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::string join(const std::vector<std::string>& pieces) {
  std::string out;
  for (const std::string& p : pieces) {
    if (!out.empty())
      out += ',';
    out += p;
  }
  return out;
}

const std::vector<std::string>& pieces() {
  // Built once on first use and shared by all three benchmarks.
  static const std::vector<std::string> instance = makePieces();
  return instance;
}

void BM_PrincipalListParseSortFormat(benchmark::State& state) {
  // Joined outside the timed loop, so only the list's fromString and toString are measured.
  const std::string text = join(pieces());
  for (auto _ : state) {
    sysauth::SecurityPrincipalList list;
    list.fromString(text.c_str(), false);
    std::string out = list.toString();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPrincipals);
}
BENCHMARK(BM_PrincipalListParseSortFormat)->Unit(benchmark::kMillisecond);

void BM_PrincipalListInsertEach(benchmark::State& state) {
  for (auto _ : state) {
    sysauth::SecurityPrincipalList list;
    for (const std::string& piece : pieces()) {
      auto p = std::make_unique<sysauth::SecurityPrincipal>();
      // Each insert shifts the tail of the vector, the cost the one-pass fromString avoids.
      p->fromString(piece.c_str());
      list.insert(std::move(p));
    }
    std::string out = list.toString();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPrincipals);
}
BENCHMARK(BM_PrincipalListInsertEach)->Unit(benchmark::kMillisecond);

void BM_StdSortAndJoin(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> copy = pieces();
    // Plain byte order of whole pieces: a baseline, not the list's order.
    std::sort(copy.begin(), copy.end());
    std::string out = join(copy);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPrincipals);
}
BENCHMARK(BM_StdSortAndJoin)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
