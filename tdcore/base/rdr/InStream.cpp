/*
 * Base input stream: readers consume bytes from the window between ptr_ and end_ and call check
 * when it runs short. check calls the subclass's overrun to refill, rewinds to the checkpoint on
 * failure, and either throws BlockException (when waiting) or returns false. Typed readers are
 * built on readBytes and take. String readers grow their buffer in 64 KiB steps, so a claimed
 * length costs memory only as the bytes actually arrive.
 */
#include "rdr/InStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "plat/StrUtil.h"
#include "plat/Utf8.h"
#include "rdr/OutStream.h"

namespace rdr {

namespace {

// Strings are read in pieces of at most this size, so that a false length
// never makes the reader allocate more than the data it actually received.
constexpr u32 kStringChunk = 65536;
// The longest line readLine accepts when the caller names no limit.
constexpr size_t kDefaultMaxLine = 262144;

}  // namespace

InStream::~InStream() = default;

void InStream::setCheckpoint() {
  checkpointPos_ = pos();
  checkpointPtr_ = ptr_;
}

void InStream::rewindToCheckpoint() {
  if (!rewindable_)
    throw plat::Exception("Attempt to rewind a non-rewindable stream");
  ptr_ = checkpointPtr_;
}

void InStream::setPos(int p) {
  // Only forward moves from the checkpoint are possible; the distance is skipped from there,
  // clamped to INT_MAX.
  long long distance = static_cast<long long>(p) - checkpointPos_;
  if (distance < 0)
    throw plat::Exception("Can't reposition before checkpoint");
  rewindToCheckpoint();
  skip(static_cast<int>(std::min<long long>(distance, 0x7FFFFFFF)));
}

bool InStream::atEnd() { return false; }

bool InStream::check(bool wait, int n) {
  // A stream that cannot rewind moves its checkpoint to the current point on every check, so
  // positions stay meaningful. A rewindable stream keeps the caller's checkpoint as the place a
  // failed refill returns to.
  if (!rewindable_)
    setCheckpoint();
  bool gotData;
  try {
    // A refill that cannot complete, whether it returns false or throws BlockException, is handled
    // the same way.
    gotData = overrun(n);
  } catch (const BlockException&) {
    gotData = false;
  }
  if (gotData) {
    // overrun reporting success while leaving no byte to read is treated as an error, not as a
    // retry.
    if (ptr_ == end_)
      throw plat::Exception("InStream overrun: buffer size exceeded");
    return true;
  }
  if (rewindable_)
    rewindToCheckpoint();
  if (wait)
    throw BlockException();
  return false;
}

int InStream::advance(int n) {
  // A negative n consumes nothing and returns 0.
  if (n < 0)
    return 0;
  PLAT_ASSERT(nUnread() >= n);
  ptr_ += n;
  return n;
}

void InStream::setPtr(const u8* p) {
  PLAT_ASSERT(p >= ptr_ && p <= end_);
  ptr_ = p;
}

const u8* InStream::getBytesSlow(int n) {
  // n is at most sizeof scratch_ here.
  return getBytes(scratch_, n);
}

const u8* InStream::getItems(int itemSize, int* nItems, bool wait) {
  PLAT_ASSERT(*nItems > 0);
  PLAT_ASSERT(itemSize > 0);
  if (end_ - ptr_ < itemSize) {
    // Example: itemSize 4, *nItems 10 and 26 buffered bytes yields 6 items and advances ptr_ by
    // 24.
    if (!check(wait, itemSize) || end_ - ptr_ < itemSize)
      return nullptr;
  }
  int available = static_cast<int>((end_ - ptr_) / itemSize);
  if (*nItems > available)
    *nItems = available;
  const u8* items = ptr_;
  ptr_ += static_cast<ptrdiff_t>(*nItems) * itemSize;
  return items;
}

const u8* InStream::getItemsOrCopy(u8* buf, int n, int* nItems) {
  const u8* items = getItems(n, nItems, true);
  if (items)
    return items;
  // Reached when the window cannot hold even one whole item after the refill; readBytes assembles
  // the item across several refills.
  readBytes(buf, n);
  *nItems = 1;
  return buf;
}

const u8* InStream::getBytes(u8* buf, int n) {
  // For n below 1 nothing is consumed, and ptr_ is returned when it is set.
  if (n < 1)
    return ptr_ ? ptr_ : buf;
  if (end_ - ptr_ < n)
    check(true, n);
  if (end_ - ptr_ >= n)
    return take(n);
  // The window cannot hold n bytes at once, so they are copied into buf across refills.
  readBytes(buf, n);
  return buf;
}

void InStream::readBytes(void* dest, int n) {
  u8* out = static_cast<u8*>(dest);
  while (n > 0) {
    if (end_ == ptr_)
      check(true, 1);
    int chunk = std::min(n, nUnread());
    memcpy(out, ptr_, static_cast<size_t>(chunk));
    ptr_ += chunk;
    out += chunk;
    n -= chunk;
  }
}

int InStream::readBytesFindNul(u8* dest, int n) {
  int nulAt = -1;
  // All n bytes are consumed even past a NUL; the index of the first NUL is returned, or -1 when
  // there is none.
  for (int i = 0; i < n; i++) {
    dest[i] = readU8();
    if (dest[i] == 0 && nulAt < 0)
      nulAt = i;
  }
  return nulAt;
}

void InStream::skip(int n) {
  while (n > 0) {
    if (end_ == ptr_)
      check(true, 1);
    int chunk = std::min(n, nUnread());
    ptr_ += chunk;
    n -= chunk;
  }
}

u32 InStream::readBoundedU32(u32 bound) {
  if (bound == 0)
    return readU32();
  // Values below the threshold would make the result biased towards small
  // numbers; they are drawn again, but at most nine values are read.
  u32 threshold = (0u - bound) % bound;
  u32 value = 0;
  // The threshold equals 2^32 mod bound. Example: bound 3 gives threshold 1, so only a draw of 0
  // is repeated.
  for (int i = 0; i < 9; i++) {
    value = readU32();
    if (value >= threshold)
      break;
  }
  return value % bound;
}

plat::String InStream::readBody(u32 len, bool validateUtf8, size_t* outLen) {
  // The limit leaves room for the terminator in capacity + 1 without overflowing an int.
  if (len > 0x7FFFFFFEu)
    throw StringTooLongException();
  // Example: len 200000 reads 65536 bytes, grows to 131072 and reads 65536 more, then grows to
  // 200000 (capped at len) and reads the last 68928.
  size_t capacity = std::min(len, kStringChunk);
  plat::String text(static_cast<char*>(malloc(capacity + 1)));
  if (!text)
    throw std::bad_alloc();
  size_t got = 0;
  while (got < len) {
    if (got == capacity) {
      capacity = std::min<size_t>(len, capacity * 2);
      char* grown = static_cast<char*>(realloc(text.data(), capacity + 1));
      if (!grown)
        throw std::bad_alloc();
      // realloc already owns the old block, so it is released rather than freed before the grown
      // pointer is adopted.
      text.release();
      text.reset(grown);
    }
    size_t chunk = capacity - got;
    readBytes(text.data() + got, static_cast<int>(chunk));
    got += chunk;
  }
  text.data()[len] = '\0';
  if (outLen)
    *outLen = len;
  if (validateUtf8 && !plat::isValidUtf8(text.get(), text.get() + len)) {
    plat::String clean = plat::utf8Sanitize(text.get(), text.get() + len);
    // The reported size is taken from the sanitized text, up to its first NUL.
    if (outLen)
      *outLen = strlen(clean.c_str());
    return clean;
  }
  return text;
}

plat::String InStream::readString(u32 maxLen, bool validateUtf8) {
  u32 len = readU32();
  // The length is checked before any memory is allocated.
  if (len > maxLen)
    throw StringTooLongException();
  return readBody(len, validateUtf8);
}

std::string InStream::readStdString(u32 maxLen, bool validateUtf8) {
  u32 len = readU32();
  if (len > maxLen)
    throw StringTooLongException();
  size_t size = 0;
  plat::String text = readBody(len, validateUtf8, &size);
  return std::string(text.c_str(), size);
}

// The length is a single byte, so at most 255 characters.
plat::String InStream::readShortString(bool validateUtf8) { return readBody(readU8(), validateUtf8); }

std::string InStream::readShortStdString(bool validateUtf8) {
  size_t size = 0;
  plat::String text = readBody(readU8(), validateUtf8, &size);
  return std::string(text.c_str(), size);
}

plat::String InStream::readStringBody(int len, bool validateUtf8) {
  // A negative length reads an empty string.
  return readBody(static_cast<u32>(std::max(len, 0)), validateUtf8);
}

std::string InStream::readStdStringBody(int len, bool validateUtf8) {
  size_t size = 0;
  plat::String text = readBody(static_cast<u32>(std::max(len, 0)), validateUtf8, &size);
  return std::string(text.c_str(), size);
}

void InStream::readShortStringInto(plat::String& s, bool validateUtf8) {
  plat::strWipeReplace(s, readShortString(validateUtf8));
}

void InStream::readDString(int len, plat::DString& out, bool validateUtf8) {
  size_t size = 0;
  // The raw bytes go in unchecked; repair, when asked for, is done by the DString itself.
  plat::String text = readBody(static_cast<u32>(std::max(len, 0)), false, &size);
  out.clear();
  out.appendRaw(text.get(), static_cast<int>(size));
  if (validateUtf8)
    out.makeValidUtf8();
}

bool InStream::readLine(plat::DString& line, int maxLen, bool* sawNul, bool validateUtf8, bool* sawBareCr) {
  // A maxLen of 0 or below means the default limit of 262144 bytes.
  size_t limit = maxLen > 0 ? static_cast<size_t>(maxLen) : kDefaultMaxLine;
  if (sawNul)
    *sawNul = false;
  if (sawBareCr)
    *sawBareCr = false;
  bool afterCr = false;
  line.clear();
  line.reserve(64);
  std::string text;
  auto store = [&] {
    line.clear();
    line.appendRaw(text.data(), static_cast<int>(text.size()));
  };
  for (;;) {
    // The limit is tested before each byte, so text may reach limit + 1 bytes before the throw.
    // The partial line is still handed to the caller. Example: maxLen 3 with "abcd" throws once 4
    // bytes are held.
    if (text.size() > limit) {
      store();
      throw StringTooLongException();
    }
    if (ptr_ == end_) {
      try {
        check(true, 1);
      } catch (const EndOfStream&) {
        // A line cut off by the end of the stream or of the message is returned as it is; the end
        // propagates only when nothing was collected.
        if (text.empty())
          throw;
        break;
      } catch (const EndOfMsg&) {
        if (text.empty())
          throw;
        break;
      }
    }
    u8 c = *ptr_++;
    // A CR is never stored. A CR before LF just ends the line, while a CR before any other byte
    // flags sawBareCr. Example: "a\rb\n" gives "ab" with sawBareCr set.
    if (c == '\r') {
      afterCr = true;
      continue;
    }
    if (c == '\n')
      break;
    if (afterCr && sawBareCr)
      *sawBareCr = true;
    afterCr = false;
    if (c == 0 && sawNul)
      *sawNul = true;
    text.push_back(static_cast<char>(c));
  }
  store();
  // The line is returned either way, but false tells the caller that makeValidUtf8 reported
  // changing it.
  if (validateUtf8 && line.makeValidUtf8())
    return false;
  return true;
}

void InStream::saveUnread(OutStream& os) {
  int unread = nUnread();
  // A 32-bit count followed by the unread bytes; they are copied, not consumed, so ptr_ stays
  // where it is.
  os.writeU32(static_cast<u32>(unread));
  os.writeBytes(ptr_, unread);
}

}  // namespace rdr
