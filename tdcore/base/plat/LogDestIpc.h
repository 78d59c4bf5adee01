// The "ipc" log destination: messages queued for a peer process and sent as
// "logMsg" messages over a local IPC connection once the peer has told its
// level with "setLogLevel".
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "plat/LogDest.h"

namespace plat {

class LogDestIpc : public LogDest {
public:
  // Queued entries before the discard notice; further messages are dropped
  // until the queue is sent.
  static constexpr size_t kMaxQueue = 1000;
  // Longest text sent in one message.
  static constexpr size_t kMaxText = 1024;

  // The connection side, implemented by the IPC layer. It registers itself as
  // the reader of "setLogLevel" (handing the level to setPeerLevel) and owns
  // the wake-up of the thread that serves the connection.
  class Connection {
  public:
    virtual ~Connection() = default;
    // Sends one message named `name` with the given body.
    virtual void sendMessage(const char* name, const std::vector<uint8_t>& body) = 0;
    // Pushes out what the sends left buffered.
    virtual void flush() = 0;
    // Asks the serving thread to call LogDestIpc::kicked (from any thread).
    virtual void kick() = 0;
  };

  struct Entry {
    int level;
    std::string source;
    std::string text;
  };

  // The process-wide "ipc" destination, created (and named) on first use.
  static LogDestIpc& instance();
  // The instance when it has been created, else null.
  static LogDestIpc* existing();

  // Uses `connection` (null: none). A new connection is not "connected" until
  // the peer's level arrives.
  void setIpc(Connection* connection);
  // The connection object is going away.
  void connectionGone(Connection* connection);
  // The peer's "setLogLevel": stores the level, marks the peer connected,
  // updates every source's level and sends the queue.
  void setPeerLevel(uint32_t level);
  // Called on the serving thread after a kick.
  void kicked();
  // Sends the whole queue when the peer is connected; outside the mutex.
  void flushQueue();

  void write(int level, const char* source, const char* text) override;

  bool isConnected() const;
  std::vector<Entry> queued() const;

  // The body of one "logMsg": level (big-endian u32), source as a short
  // string (length byte, at most 255 bytes), text as a string of at most
  // 1024 bytes (big-endian u32 length, then the bytes).
  static std::vector<uint8_t> encodeLogMsg(int level, const char* source, const char* text);
  // The body of "setLogLevel": the level as a big-endian u32; false when the
  // body is too short.
  static bool decodeSetLogLevel(const std::vector<uint8_t>& body, uint32_t& level);

  // For tests: a destination of its own, not listed under a name.
  LogDestIpc();

private:
  explicit LogDestIpc(const char* name);

  mutable std::recursive_mutex mutex_;
  Connection* connection_ = nullptr;
  std::vector<Entry> queue_;
  bool connected_ = false;
};

}  // namespace plat
