/*
 * Turns key events into keysyms for text entry. A dead keysym, or Multi_key followed by a spacing
 * key, is held in pending_, and the next non-modifier press is looked up in the composition
 * tables. That press emits the composed keysym, or else the spacing form plus the key. The
 * built-in tables are written with characters and converted once to keysyms through
 * unicodeToKeysym. The constructor registers them and then reads the DeadKeyFile, which may
 * replace the active dead-key pairs and append one table of file compositions. compositions_ and
 * deadKeys_ are spans, so whatever they point at must stay alive and unmoved while in use, and
 * held_ remembers consumed presses so that their releases are consumed too.
 */
#include "rfb/DeadKeyUtil.h"

#include <array>
#include <memory>

#include "plat/Exception.h"
#include "plat/JsonReader.h"
#include "plat/JsonValue.h"
#include "plat/LogSrc.h"
#include "plat/NumParse.h"
#include "plat/StrUtil.h"
#include "rdr/FileInStream.h"
#include "rfb/Keysyms.h"

namespace rfb {

// With the empty default, loadDeadKeyFile returns at once and only the built-in tables are used.
plat::StringParameter deadKeyFile("DeadKeyFile",
                                  "Path of a JSON file with a table of dead keys and compositions",
                                  "");

namespace {

plat::LogSrc vlog("DeadKeyUtil");

using DeadKey = DeadKeyUtil::DeadKey;
using Composition = DeadKeyUtil::Composition;

// Every one of these except kDialytikaTonos lies in the 0xfe50..0xfe63 range that isDeadKeysym
// accepts.
constexpr uint32_t kDeadGrave = 0xfe50;
constexpr uint32_t kDeadAcute = 0xfe51;
constexpr uint32_t kDeadCircumflex = 0xfe52;
constexpr uint32_t kDeadTilde = 0xfe53;
constexpr uint32_t kDeadMacron = 0xfe54;
constexpr uint32_t kDeadBreve = 0xfe55;
constexpr uint32_t kDeadAbovedot = 0xfe56;
constexpr uint32_t kDeadDiaeresis = 0xfe57;
constexpr uint32_t kDeadAbovering = 0xfe58;
constexpr uint32_t kDeadDoubleacute = 0xfe59;
constexpr uint32_t kDeadCaron = 0xfe5a;
constexpr uint32_t kDeadCedilla = 0xfe5b;
constexpr uint32_t kDeadOgonek = 0xfe5c;
constexpr uint32_t kDeadStroke = 0xfe63;
constexpr uint32_t kDialytikaTonos = 0x1000344;  // combining U+0344 in Unicode form

// In this order: lookups take the first match.
constexpr DeadKey kDeadKeys[] = {
    {0x60, kDeadGrave},         {0x27, kDeadAcute},        {0xb4, kDeadAcute},
    {0x1000384, kDeadAcute},    {0x5e, kDeadCircumflex},   {0x7e, kDeadTilde},
    {0xaf, kDeadMacron},        {0x1a2, kDeadBreve},       {0x1ff, kDeadAbovedot},
    {0x22, kDeadDiaeresis},     {0xa8, kDeadDiaeresis},    {0xb0, kDeadAbovering},
    {0x1bd, kDeadDoubleacute},  {0x1b7, kDeadCaron},       {0xb8, kDeadCedilla},
    {0x1b2, kDeadOgonek},       {0x10002da, kDeadAbovering}, {0x7ae, kDialytikaTonos},
    {0x10002c6, kDeadCircumflex}, {0x10002dc, kDeadTilde},
};
// Keeps the count of 20 pairs, stated in the header, true at compile time.
static_assert(std::size(kDeadKeys) == 20);

// A composition written with characters: the dead keysym, the base character
// and the character they make. Turned into keysyms (unicodeToKeysym) when the
// tables are first used.
struct CharComposition {
  // Only dead is already a keysym and is copied unchanged by toKeysyms; base and result are
  // converted.
  uint32_t dead;
  uint32_t base;
  uint32_t result;
};

// The entries with a space as base give what a dead key followed by space types.
constexpr CharComposition kLatin1[] = {
    {kDeadGrave, ' ', 0x60},       {kDeadGrave, 'A', 0xc0},       {kDeadGrave, 'E', 0xc8},
    {kDeadGrave, 'I', 0xcc},       {kDeadGrave, 'O', 0xd2},       {kDeadGrave, 'U', 0xd9},
    {kDeadGrave, 'a', 0xe0},       {kDeadGrave, 'e', 0xe8},       {kDeadGrave, 'i', 0xec},
    {kDeadGrave, 'o', 0xf2},       {kDeadGrave, 'u', 0xf9},
    {kDeadAcute, ' ', 0x27},       {kDeadAcute, 'A', 0xc1},       {kDeadAcute, 'E', 0xc9},
    {kDeadAcute, 'I', 0xcd},       {kDeadAcute, 'O', 0xd3},       {kDeadAcute, 'U', 0xda},
    {kDeadAcute, 'Y', 0xdd},       {kDeadAcute, 'a', 0xe1},       {kDeadAcute, 'e', 0xe9},
    {kDeadAcute, 'i', 0xed},       {kDeadAcute, 'o', 0xf3},       {kDeadAcute, 'u', 0xfa},
    {kDeadAcute, 'y', 0xfd},
    {kDeadCircumflex, ' ', 0x5e},  {kDeadCircumflex, 'A', 0xc2},  {kDeadCircumflex, 'E', 0xca},
    {kDeadCircumflex, 'I', 0xce},  {kDeadCircumflex, 'O', 0xd4},  {kDeadCircumflex, 'U', 0xdb},
    {kDeadCircumflex, 'a', 0xe2},  {kDeadCircumflex, 'e', 0xea},  {kDeadCircumflex, 'i', 0xee},
    {kDeadCircumflex, 'o', 0xf4},  {kDeadCircumflex, 'u', 0xfb},
    {kDeadDiaeresis, ' ', 0x22},   {kDeadDiaeresis, 'A', 0xc4},   {kDeadDiaeresis, 'E', 0xcb},
    {kDeadDiaeresis, 'I', 0xcf},   {kDeadDiaeresis, 'O', 0xd6},   {kDeadDiaeresis, 'U', 0xdc},
    {kDeadDiaeresis, 'a', 0xe4},   {kDeadDiaeresis, 'e', 0xeb},   {kDeadDiaeresis, 'i', 0xef},
    {kDeadDiaeresis, 'o', 0xf6},   {kDeadDiaeresis, 'u', 0xfc},   {kDeadDiaeresis, 'y', 0xff},
    {kDeadAbovering, ' ', 0xb0},   {kDeadAbovering, 'A', 0xc5},   {kDeadAbovering, 'a', 0xe5},
    {kDeadCedilla, ' ', 0xb8},     {kDeadCedilla, 'C', 0xc7},     {kDeadCedilla, 'c', 0xe7},
    {kDeadTilde, ' ', 0x7e},       {kDeadTilde, 'A', 0xc3},       {kDeadTilde, 'N', 0xd1},
    {kDeadTilde, 'O', 0xd5},       {kDeadTilde, 'a', 0xe3},       {kDeadTilde, 'n', 0xf1},
    {kDeadTilde, 'o', 0xf5},
};

// Further tables are searched after kLatin1, in the order listed in BuiltinCompositions.
constexpr CharComposition kLatin2[] = {
    {kDeadAcute, 'C', 0x106},      {kDeadAcute, 'L', 0x139},      {kDeadAcute, 'N', 0x143},
    {kDeadAcute, 'R', 0x154},      {kDeadAcute, 'S', 0x15a},      {kDeadAcute, 'Z', 0x179},
    {kDeadAcute, 'c', 0x107},      {kDeadAcute, 'l', 0x13a},      {kDeadAcute, 'n', 0x144},
    {kDeadAcute, 'r', 0x155},      {kDeadAcute, 's', 0x15b},      {kDeadAcute, 'z', 0x17a},
    {kDeadCedilla, 'S', 0x15e},    {kDeadCedilla, 'T', 0x162},    {kDeadCedilla, 's', 0x15f},
    {kDeadCedilla, 't', 0x163},
    {kDeadAbovering, 'U', 0x16e},  {kDeadAbovering, 'u', 0x16f},
    {kDeadOgonek, ' ', 0x2db},     {kDeadOgonek, 'A', 0x104},     {kDeadOgonek, 'a', 0x105},
    {kDeadOgonek, 'E', 0x118},     {kDeadOgonek, 'e', 0x119},
    {kDeadBreve, ' ', 0x2d8},      {kDeadBreve, 'A', 0x102},      {kDeadBreve, 'a', 0x103},
    {kDeadStroke, 'L', 0x141},     {kDeadStroke, 'l', 0x142},     {kDeadStroke, 'D', 0x110},
    {kDeadStroke, 'd', 0x111},
    {kDeadCaron, ' ', 0x2c7},      {kDeadCaron, 'C', 0x10c},      {kDeadCaron, 'D', 0x10e},
    {kDeadCaron, 'E', 0x11a},      {kDeadCaron, 'L', 0x13d},      {kDeadCaron, 'N', 0x147},
    {kDeadCaron, 'R', 0x158},      {kDeadCaron, 'S', 0x160},      {kDeadCaron, 'T', 0x164},
    {kDeadCaron, 'Z', 0x17d},      {kDeadCaron, 'c', 0x10d},      {kDeadCaron, 'd', 0x10f},
    {kDeadCaron, 'e', 0x11b},      {kDeadCaron, 'l', 0x13e},      {kDeadCaron, 'n', 0x148},
    {kDeadCaron, 'r', 0x159},      {kDeadCaron, 's', 0x161},      {kDeadCaron, 't', 0x165},
    {kDeadCaron, 'z', 0x17e},
    {kDeadAbovedot, ' ', 0x2d9},   {kDeadAbovedot, 'Z', 0x17b},   {kDeadAbovedot, 'z', 0x17c},
    {kDeadDoubleacute, ' ', 0x2dd}, {kDeadDoubleacute, 'O', 0x150}, {kDeadDoubleacute, 'U', 0x170},
    {kDeadDoubleacute, 'o', 0x151}, {kDeadDoubleacute, 'u', 0x171},
};

constexpr CharComposition kLatin3[] = {
    {kDeadStroke, 'H', 0x126},     {kDeadStroke, 'h', 0x127},
    {kDeadCircumflex, 'C', 0x108}, {kDeadCircumflex, 'G', 0x11c}, {kDeadCircumflex, 'H', 0x124},
    {kDeadCircumflex, 'J', 0x134}, {kDeadCircumflex, 'S', 0x15c}, {kDeadCircumflex, 'c', 0x109},
    {kDeadCircumflex, 'g', 0x11d}, {kDeadCircumflex, 'h', 0x125}, {kDeadCircumflex, 'j', 0x135},
    {kDeadCircumflex, 's', 0x15d},
    {kDeadAbovedot, 'C', 0x10a},   {kDeadAbovedot, 'G', 0x120},   {kDeadAbovedot, 'I', 0x130},
    {kDeadAbovedot, 'c', 0x10b},   {kDeadAbovedot, 'g', 0x121},
    {kDeadBreve, 'G', 0x11e},      {kDeadBreve, 'U', 0x16c},      {kDeadBreve, 'g', 0x11f},
    {kDeadBreve, 'u', 0x16d},
};

constexpr CharComposition kLatin4[] = {
    {kDeadCedilla, 'G', 0x122},    {kDeadCedilla, 'K', 0x136},    {kDeadCedilla, 'L', 0x13b},
    {kDeadCedilla, 'N', 0x145},    {kDeadCedilla, 'R', 0x156},    {kDeadCedilla, 'g', 0x123},
    {kDeadCedilla, 'k', 0x137},    {kDeadCedilla, 'l', 0x13c},    {kDeadCedilla, 'n', 0x146},
    {kDeadCedilla, 'r', 0x157},
    {kDeadTilde, 'I', 0x128},      {kDeadTilde, 'U', 0x168},      {kDeadTilde, 'i', 0x129},
    {kDeadTilde, 'u', 0x169},
    {kDeadMacron, 'A', 0x100},     {kDeadMacron, 'E', 0x112},     {kDeadMacron, 'I', 0x12a},
    {kDeadMacron, 'O', 0x14c},     {kDeadMacron, 'U', 0x16a},     {kDeadMacron, 'a', 0x101},
    {kDeadMacron, 'e', 0x113},     {kDeadMacron, 'i', 0x12b},     {kDeadMacron, 'o', 0x14d},
    {kDeadMacron, 'u', 0x16b},
    {kDeadOgonek, 'I', 0x12e},     {kDeadOgonek, 'U', 0x172},     {kDeadOgonek, 'i', 0x12f},
    {kDeadOgonek, 'u', 0x173},
    {kDeadAbovedot, 'E', 0x116},   {kDeadAbovedot, 'e', 0x117},
};

// Results without a legacy keysym: they come out in Unicode form.
constexpr CharComposition kUnicodeResults[] = {
    {kDeadAbovedot, 'B', 0x1e02},  {kDeadAbovedot, 'D', 0x1e0a},  {kDeadAbovedot, 'F', 0x1e1e},
    {kDeadAbovedot, 'M', 0x1e40},  {kDeadAbovedot, 'P', 0x1e56},  {kDeadAbovedot, 'S', 0x1e60},
    {kDeadAbovedot, 'T', 0x1e6a},  {kDeadAbovedot, 'b', 0x1e03},  {kDeadAbovedot, 'd', 0x1e0b},
    {kDeadAbovedot, 'f', 0x1e1f},  {kDeadAbovedot, 'm', 0x1e41},  {kDeadAbovedot, 'p', 0x1e57},
    {kDeadAbovedot, 's', 0x1e61},  {kDeadAbovedot, 't', 0x1e6b},
    {kDeadGrave, 'W', 0x1e80},     {kDeadGrave, 'Y', 0x1ef2},     {kDeadGrave, 'w', 0x1e81},
    {kDeadGrave, 'y', 0x1ef3},
    {kDeadAcute, 'W', 0x1e82},     {kDeadAcute, 'w', 0x1e83},
    {kDeadDiaeresis, 'W', 0x1e84}, {kDeadDiaeresis, 'w', 0x1e85},
    {kDeadCircumflex, 'W', 0x174}, {kDeadCircumflex, 'Y', 0x176}, {kDeadCircumflex, 'w', 0x175},
    {kDeadCircumflex, 'y', 0x177},
};

// Has a single entry.
constexpr CharComposition kLatin9[] = {
    {kDeadDiaeresis, 'Y', 0x178},
};

// Greek capital and small letters (bases) and their tonos and dialytika forms.
constexpr CharComposition kGreek[] = {
    {kDeadAcute, 0x391, 0x386},    {kDeadAcute, 0x395, 0x388},    {kDeadAcute, 0x397, 0x389},
    {kDeadAcute, 0x399, 0x38a},    {kDeadAcute, 0x39f, 0x38c},    {kDeadAcute, 0x3a5, 0x38e},
    {kDeadAcute, 0x3a9, 0x38f},    {kDeadAcute, 0x3b1, 0x3ac},    {kDeadAcute, 0x3b5, 0x3ad},
    {kDeadAcute, 0x3b7, 0x3ae},    {kDeadAcute, 0x3b9, 0x3af},    {kDeadAcute, 0x3bf, 0x3cc},
    {kDeadAcute, 0x3c5, 0x3cd},    {kDeadAcute, 0x3c9, 0x3ce},
    {kDeadDiaeresis, 0x399, 0x3aa}, {kDeadDiaeresis, 0x3a5, 0x3ab}, {kDeadDiaeresis, 0x3b9, 0x3ca},
    {kDeadDiaeresis, 0x3c5, 0x3cb},
    {kDialytikaTonos, ' ', 0x385}, {kDialytikaTonos, 0x3b9, 0x390}, {kDialytikaTonos, 0x3c5, 0x3b0},
};

// Keeps the order and length of the source table and reorders each entry's fields into
// Composition's result, dead, base layout.
template <size_t N>
std::array<Composition, N> toKeysyms(const CharComposition (&table)[N]) {
  std::array<Composition, N> out;
  for (size_t i = 0; i < N; i++)
    out[i] = {unicodeToKeysym(table[i].result), table[i].dead, unicodeToKeysym(table[i].base)};
  return out;
}

// Members are initialised in declaration order, so every array is converted before tables takes
// spans over them. The spans point into this object, which therefore must not be copied or moved
// away; builtinCompositions keeps it as a function-local static. The order of tables is the search
// order of findComposition.
struct BuiltinCompositions {
  std::array<Composition, std::size(kLatin1)> latin1 = toKeysyms(kLatin1);
  std::array<Composition, std::size(kLatin2)> latin2 = toKeysyms(kLatin2);
  std::array<Composition, std::size(kLatin3)> latin3 = toKeysyms(kLatin3);
  std::array<Composition, std::size(kLatin4)> latin4 = toKeysyms(kLatin4);
  std::array<Composition, std::size(kUnicodeResults)> unicode = toKeysyms(kUnicodeResults);
  std::array<Composition, std::size(kLatin9)> latin9 = toKeysyms(kLatin9);
  std::array<Composition, std::size(kGreek)> greek = toKeysyms(kGreek);
  std::vector<std::span<const Composition>> tables{latin1, latin2, latin3, latin4,
                                                   unicode, latin9, greek};
};

// The JSON value must be a string, read in base 16 with the full 32-bit range allowed. A
// plat::Exception raised while reading the file ends in loadDeadKeyStream's catch.
uint32_t parseKeysym(const plat::JsonValuePtr& value) {
  return plat::parseUnsignedStrict(value->asString().get(), 16, "Bad keysym in dead key file", 0,
                                   0xffffffffu);
}

// Expects an array of [spacing, dead] pairs and keeps their order, because spacingToDead and
// deadToSpacing take the first match.
std::vector<DeadKey> readDeadKeys(const plat::JsonValuePtr& member) {
  std::vector<DeadKey> table;
  for (const plat::JsonValuePtr& entry : member->asArray().elements) {
    const plat::JsonArray& pair = entry->asArray();
    table.push_back({parseKeysym(pair.get(0)), parseKeysym(pair.get(1))});
    vlog.verbose("spacing 0x%x dead 0x%x", table.back().spacing, table.back().dead);
  }
  vlog.debug("Got %d dead keys", int(table.size()));
  return table;
}

// File triples are ordered result, dead, base, matching Composition, not the dead, base, result
// order of the built-in character tables.
std::vector<Composition> readCompositions(const plat::JsonValuePtr& member) {
  std::vector<Composition> table;
  for (const plat::JsonValuePtr& entry : member->asArray().elements) {
    const plat::JsonArray& triple = entry->asArray();
    table.push_back({parseKeysym(triple.get(0)), parseKeysym(triple.get(1)), parseKeysym(triple.get(2))});
    vlog.verbose("comb 0x%x dead 0x%x base 0x%x", table.back().result, table.back().dead,
                 table.back().base);
  }
  vlog.debug("Got %d comps", int(table.size()));
  return table;
}

}  // namespace

// The range check covers all 20 values from 0xfe50 to 0xfe63, including ones no table here uses.
bool isDeadKeysym(uint32_t k) { return (k >= 0xfe50 && k <= 0xfe63) || k == kDialytikaTonos; }

// Always the built-in pairs, even after a file has replaced the active table.
std::span<const DeadKey> DeadKeyUtil::builtinDeadKeys() { return kDeadKeys; }

const std::vector<std::span<const Composition>>& DeadKeyUtil::builtinCompositions() {
  // Built on the first call; later calls and all instances share the same converted arrays.
  static const BuiltinCompositions tables;
  return tables.tables;
}

// deadKeys_ starts on the built-in pairs; the seven tables are added in their search order. The
// nullptr layout means only the file's plain "deadKeys" member is considered.
DeadKeyUtil::DeadKeyUtil() : deadKeys_(kDeadKeys) {
  for (std::span<const Composition> table : builtinCompositions())
    addCompositions(table);
  loadDeadKeyFile(nullptr);
}

DeadKeyUtil::~DeadKeyUtil() = default;

// findComposition keeps the first match in table order, but byResult_ is overwritten here. For a
// result made by more than one entry, decompose therefore reports the last one added.
void DeadKeyUtil::addCompositions(std::span<const Composition> table) {
  compositions_.push_back(table);
  for (const Composition& c : table)
    byResult_[c.result] = c;
}

// Searches each table front to back, in the order they were added. A return of 0 also means no
// match, which processKey relies on when it tests the result.
uint32_t DeadKeyUtil::findComposition(uint32_t dead, uint32_t base) const {
  for (std::span<const Composition> table : compositions_) {
    for (const Composition& c : table) {
      if (c.dead == dead && c.base == base)
        return c.result;
    }
  }
  return 0;
}

// On false, *dead and *base are left untouched.
bool DeadKeyUtil::decompose(uint32_t result, uint32_t* dead, uint32_t* base) const {
  auto it = byResult_.find(result);
  if (it == byResult_.end())
    return false;
  *dead = it->second.dead;
  *base = it->second.base;
  return true;
}

// Several spacing keysyms can share one dead keysym: 0x27, 0xb4 and 0x1000384 all map to
// kDeadAcute here.
uint32_t DeadKeyUtil::spacingToDead(uint32_t spacing) const {
  for (const DeadKey& d : deadKeys_) {
    if (d.spacing == spacing)
      return d.dead;
  }
  return 0;
}

// For a dead keysym with several spacing forms, the first pair wins, so kDeadAcute gives 0x27 with
// the built-in table; 0 means it has no spacing form.
uint32_t DeadKeyUtil::deadToSpacing(uint32_t dead) const {
  for (const DeadKey& d : deadKeys_) {
    if (d.dead == dead)
      return d.spacing;
  }
  return 0;
}

bool DeadKeyUtil::processKey(uint32_t k, bool down, std::vector<uint32_t>& out) {
  // A release whose press was consumed is consumed too. A repeated press of a held key only clears
  // the mark and is then processed as usual.
  if (held_.erase(k) && !down)
    return true;

  // Both the press and the release of Multi_key are consumed; the press arms compose mode.
  if (k == kMultiKey) {
    if (down)
      composeArmed_ = true;
    return true;
  }

  // Modifiers neither disarm compose mode nor take part; they fall through to the pass-through
  // test below.
  if (composeArmed_ && !isModifierKeysym(k)) {
    if (down) {
      // A key with no dead form sets pending_ to 0, which cancels the compose without output.
      pending_ = spacingToDead(k);
      composeArmed_ = false;
      held_.insert(k);
      return true;
    }
    // A release while armed: dead keys are swallowed, others pass.
    return isDeadKeysym(k);
  }

  // A new dead press replaces any pending one without emitting it.
  if (isDeadKeysym(k)) {
    if (down)
      pending_ = k;
    return true;
  }
  // Releases, modifiers and keys typed with nothing pending reach the application unchanged.
  if (!down || isModifierKeysym(k) || !pending_)
    return false;
  // For example, with dead_acute pending and a base that has no entry, such as q, out receives
  // 0x27 (the first spacing keysym paired with dead_acute) and then q.
  if (uint32_t result = findComposition(pending_, k)) {
    out.push_back(result);
  } else {
    // A dead key without a spacing form adds nothing of its own.
    if (uint32_t spacing = deadToSpacing(pending_))
      out.push_back(spacing);
    out.push_back(k);
  }
  pending_ = 0;
  // The press was replaced by `out`, so its release must be swallowed as well.
  held_.insert(k);
  return true;
}

void DeadKeyUtil::loadDeadKeyFile(const char* layout) {
  // Resetting first means a missing, empty or unreadable file leaves the built-in pairs active
  // rather than those of an earlier load.
  deadKeys_ = kDeadKeys;
  const char* path = deadKeyFile.getValue();
  if (!path || !*path)
    return;
  vlog.info("Reading dead key info from %s", path);
  try {
    rdr::FileInStream in(path);
    loadDeadKeyStream(in, layout);
  } catch (const plat::Exception& e) {
    // Failures are only logged; the object keeps working on its current tables.
    vlog.info("Error reading dead key file: %s", e.str());
  }
}

void DeadKeyUtil::loadDeadKeyStream(rdr::InStream& in, const char* layout) {
  // Pointing deadKeys_ back at the built-ins before fileDeadKeys_ is reassigned keeps the span
  // from referring to a vector that is being replaced.
  deadKeys_ = kDeadKeys;
  try {
    plat::JsonReader reader(in);
    std::shared_ptr<plat::JsonObject> root = plat::JsonValue::asObjectPtr(plat::parseJson(reader));
    auto member = root->end();
    // With no layout, member stays at end() and the plain "deadKeys" member is used. A layout
    // without its own member also falls back to "deadKeys".
    if (layout) {
      char name[256] = "";
      plat::strAppendf(name, "deadKeys-%s", layout);
      member = root->find(name);
    }
    if (member == root->end())
      member = root->find("deadKeys");
    if (member != root->end()) {
      // The span points into fileDeadKeys_, which owns the pairs until the next load.
      fileDeadKeys_ = readDeadKeys(member->second);
      deadKeys_ = fileDeadKeys_;
    }
    // File compositions are read only once per object, because compositions_ holds a span into
    // fileCompositions_ that reassigning the vector would leave dangling; later loads keep the
    // first set.
    if (fileCompositions_.empty()) {
      member = root->find("comps");
      if (member != root->end()) {
        fileCompositions_ = readCompositions(member->second);
        // An empty comps array is not added as a table.
        if (!fileCompositions_.empty())
          addCompositions(fileCompositions_);
      }
    }
  } catch (const plat::Exception& e) {
    // An error after the dead keys were read leaves the file's pairs active; an error while
    // reading them leaves the built-ins.
    vlog.info("Error reading dead key file: %s", e.str());
  }
}

}  // namespace rfb
