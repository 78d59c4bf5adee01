// What the program shows of a permission string it could not read: a bounded
// excerpt, around the first entry that could not be read when that is known,
// so that a message about a huge string stays small.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wylpermissionscreator {

// Characters (not bytes) of an invalid text that a message shows at most,
// and how many of them come before the place of the fault.
constexpr size_t kExcerptChars = 300;
constexpr size_t kExcerptContext = 60;

// At most `chars` UTF-8 characters of text, starting `context` characters
// before byte offset `at` (an offset past the end, such as npos, means the
// start of the text); near the end the excerpt starts earlier so that it
// still holds `chars` characters. An ellipsis ("…") stands for each cut end.
// A character is never split.
std::string textExcerpt(std::string_view text, size_t at, size_t chars = kExcerptChars,
                        size_t context = kExcerptContext);

// The byte offset, in the text box's text, of the first comma-separated
// entry that a principal list cannot read (the text box's escapes undone as
// when the text is loaded), or npos when every entry reads.
size_t firstUnreadableEntry(std::string_view boxText);

}  // namespace wylpermissionscreator
