// Test streams with scripted sources and sinks: small chunks, would-block
// points and refusals, so that every refill and overrun path runs.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "rdr/BufferedInStream.h"
#include "rdr/BufferedOutStream.h"
#include "rdr/FramedOutStream.h"
#include "rdr/MemOutStream.h"

namespace rdrtest {

// Delivers `data` at most `chunk` bytes per readData call. Each entry of
// `blockAt` is a source offset at which the next call reports "nothing
// without blocking" once. At the end: EndOfStream, or 0 when `endBlocks`.
class ScriptedInStream : public rdr::BufferedNonBlockableInStream {
public:
  ScriptedInStream(std::string data, int bufSize, int chunk)
      : rdr::BufferedNonBlockableInStream(bufSize), data_(std::move(data)), chunk_(chunk) {}

  void makeNonRewindable() { rewindable_ = false; }
  void blockAt(size_t offset) { blockAt_.push_back(offset); }
  void append(const std::string& more) { data_ += more; }
  void setEndBlocks(bool blocks) { endBlocks_ = blocks; }
  int readCalls() const { return readCalls_; }
  size_t delivered() const { return pos_; }

protected:
  int readData(rdr::u8* dest, int max) override {
    readCalls_++;
    auto it = std::find(blockAt_.begin(), blockAt_.end(), pos_);
    if (it != blockAt_.end()) {
      blockAt_.erase(it);
      return 0;
    }
    if (pos_ >= data_.size()) {
      if (endBlocks_)
        return 0;
      throw rdr::EndOfStream("End of IO stream");
    }
    size_t n = std::min({static_cast<size_t>(max), static_cast<size_t>(chunk_), data_.size() - pos_});
    memcpy(dest, data_.data() + pos_, n);
    pos_ += n;
    return static_cast<int>(n);
  }

private:
  std::string data_;
  int chunk_;
  size_t pos_ = 0;
  std::deque<size_t> blockAt_;
  bool endBlocks_ = false;
  int readCalls_ = 0;
};

// Takes at most `chunk` bytes per writeData call; while `refuse` is set it
// takes nothing (also for waiting writes, so a waiting write can fail).
class ScriptedOutStream : public rdr::BufferedLazyOutStream {
public:
  ScriptedOutStream(int bufSize, int maxBufSize, int chunk)
      : rdr::BufferedLazyOutStream(bufSize, maxBufSize), chunk_(chunk) {}

  std::string sunk;
  bool refuse = false;
  int calls = 0;
  std::vector<bool> needWriteSeen;

  rdr::u32 offset() const { return offset_; }
  bool isBlocking() const { return blocking_; }

protected:
  int writeData(const rdr::u8* data, int len, bool needWrite) override {
    calls++;
    needWriteSeen.push_back(needWrite);
    if (refuse)
      return 0;
    int n = std::min(len, chunk_);
    sunk.append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
    return n;
  }

private:
  int chunk_;
};

// The message of the plat::Exception that f throws, or "(nothing thrown)".
template <typename F>
std::string thrownMessage(F&& f) {
  try {
    f();
  } catch (const plat::Exception& e) {
    return e.message();
  }
  return "(nothing thrown)";
}

// The bytes written to os so far.
inline std::string contents(rdr::MemOutStream& os) {
  return std::string(reinterpret_cast<const char*>(os.data()), static_cast<size_t>(os.length()));
}

// The bytes of `data` sent as one OutStreamV4 message inside one message of
// another OutStreamV4.
inline std::string nestedV4Message(const std::string& data) {
  rdr::MemOutStream mem;
  rdr::OutStreamV4 outer(&mem);
  rdr::OutStreamV4 inner(&outer);
  outer.startMsg();
  inner.startMsg();
  inner.writeBytes(data.data(), static_cast<int>(data.size()));
  inner.endMsg(false);
  outer.endMsg(false);
  return contents(mem);
}

inline std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i++)
    s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return s;
}

}  // namespace rdrtest
