// The feature permission letters of the product's feature libraries, which the
// program adds to the permission registry after reading its configuration.
#pragma once

namespace wylpermissionscreator {

struct FeatureLetter {
  char code;
  const char* descriptionKey;  // message key, translated when registered
  const char* groups;          // group letters that include the letter
  const char* parameters;      // the server parameter the letter governs
};

// 'l', 'h', 't', 'r', 'w' in registration order.
extern const FeatureLetter kFeatureLetters[5];

// Registers each letter once per process, its description translated in the
// current locale; a registration that fails is tried again on the next call.
// Each letter is unregistered at exit, the last registered first.
void registerFeatureLetters();

}  // namespace wylpermissionscreator
