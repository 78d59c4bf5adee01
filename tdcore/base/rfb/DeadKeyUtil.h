// rfb::DeadKeyUtil: turns dead keys (dead_acute, then e) and Multi_key compose
// sequences into the characters they make, for text entry. The tables are
// built in; the JSON file named by the DeadKeyFile parameter can replace the
// dead-key table and add compositions.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <vector>

#include "plat/ConfigParameter.h"

namespace rdr {
class InStream;
}

namespace rfb {

// "DeadKeyFile": the path of a JSON dead-key table; empty for none.
extern plat::StringParameter deadKeyFile;

// dead_grave (0xfe50) to dead_stroke (0xfe63), and U+0344 in Unicode form.
bool isDeadKeysym(uint32_t keysym);

class DeadKeyUtil {
public:
  // A spacing keysym and the dead keysym that types it.
  struct DeadKey {
    uint32_t spacing;
    uint32_t dead;
  };
  // The keysym that a dead keysym followed by a base keysym makes.
  struct Composition {
    uint32_t result;
    uint32_t dead;
    uint32_t base;
  };

  static constexpr uint32_t kMultiKey = 0xff20;

  // Built-in tables, then the dead-key file (without a layout name).
  DeadKeyUtil();
  DeadKeyUtil(const DeadKeyUtil&) = delete;
  DeadKeyUtil& operator=(const DeadKeyUtil&) = delete;
  ~DeadKeyUtil();

  // Feeds one key press (down) or release. Appends the keysyms to insert to
  // `out`; true when the event is consumed and the raw key is to be ignored.
  bool processKey(uint32_t keysym, bool down, std::vector<uint32_t>& out);

  // (Re)reads the file named by DeadKeyFile; with a layout name its member
  // "deadKeys-<layout>" is preferred to "deadKeys". Problems are logged, never thrown.
  void loadDeadKeyFile(const char* layout);
  // The same from an open stream (the file's contents).
  void loadDeadKeyStream(rdr::InStream& in, const char* layout);

  // Appends a table (kept by reference: it must outlive this object) to the
  // tables searched; its results replace earlier ones in the reverse lookup.
  void addCompositions(std::span<const Composition> table);

  // The first entry of that dead and base keysym, in table order; 0 for none.
  uint32_t findComposition(uint32_t dead, uint32_t base) const;
  // The dead and base keysym that make `result`.
  bool decompose(uint32_t result, uint32_t* dead, uint32_t* base) const;
  // First matching pair of the active dead-key table; 0 for none.
  uint32_t spacingToDead(uint32_t spacing) const;
  uint32_t deadToSpacing(uint32_t dead) const;

  uint32_t pendingDeadKey() const { return pending_; }
  bool composeArmed() const { return composeArmed_; }

  // The built-in tables (20 dead-key pairs; seven composition tables).
  static std::span<const DeadKey> builtinDeadKeys();
  static const std::vector<std::span<const Composition>>& builtinCompositions();

private:
  std::map<uint32_t, Composition> byResult_;
  std::vector<std::span<const Composition>> compositions_;
  std::span<const DeadKey> deadKeys_;
  std::vector<DeadKey> fileDeadKeys_;
  std::vector<Composition> fileCompositions_;
  uint32_t pending_ = 0;
  std::set<uint32_t> held_;
  bool composeArmed_ = false;
};

}  // namespace rfb
