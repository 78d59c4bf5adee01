#include "wylpermissionscreator/FeatureLetters.h"

#include <cstddef>
#include <utility>

#include "loc/Localize.h"
#include "tdauth/Permissions.h"

namespace wylpermissionscreator {

const FeatureLetter kFeatureLetters[5] = {
    {'l', "tdauth_permissions_listen_desc", "fdv", "AudioEnable"},
    {'h', "chat_permission_desc", "fd", "EnableChat"},
    {'t', "ft_permission_desc", "fd", "ShareFiles"},
    {'r', "print_permission_desc", "fd", "EnableRemotePrinting"},
    {'w', "screenrecorder_permission_desc", "fd", "SessionRecordEnable"},
};

namespace {

// A registered letter for the life of the process.
class LetterRegistration {
public:
  explicit LetterRegistration(const FeatureLetter& letter) : code_(letter.code) {
    tdauth::Permissions::registerPermission(letter.code, LOC_TR(letter.descriptionKey), letter.groups,
                                            letter.parameters);
  }
  ~LetterRegistration() { tdauth::Permissions::unregisterPermission(code_); }
  LetterRegistration(const LetterRegistration&) = delete;
  LetterRegistration& operator=(const LetterRegistration&) = delete;

private:
  char code_;
};

// One once-only guard per letter: a static whose construction threw is
// constructed again on the next call.
template <std::size_t I>
void registerLetter() {
  static const LetterRegistration registration(kFeatureLetters[I]);
}

template <std::size_t... I>
void registerAll(std::index_sequence<I...>) {
  (registerLetter<I>(), ...);
}

}  // namespace

void registerFeatureLetters() { registerAll(std::make_index_sequence<std::size(kFeatureLetters)>()); }

}  // namespace wylpermissionscreator
