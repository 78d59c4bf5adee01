/*
 * Queues log messages for a peer process and sends them over a Connection as "logMsg" bodies once
 * the peer has reported its level. write adds to the queue under the recursive mutex and, when the
 * peer is connected, kicks the connection, whose serving thread calls kicked and so flushQueue.
 * flushQueue takes the whole queue under the lock and sends it outside the lock. setIpc clears
 * connected_ until setPeerLevel arrives, so anything written before that waits in the queue. A
 * hook installed at static initialisation flushes the queue before a fatal assertion ends the
 * process.
 */
#include "plat/LogDestIpc.h"

#include <atomic>
#include <climits>
#include <cstring>

#include "plat/Exception.h"
#include "plat/LogSrc.h"

namespace plat {

namespace {

// Set only inside instance(), so existing() and the abort hook never create the destination
// themselves.
std::atomic<LogDestIpc*> ipcInstance{nullptr};

// The fatal assertion report sends what is queued before the process ends.
void flushBeforeAbort() {
  if (LogDestIpc* ipc = LogDestIpc::existing())
    ipc->flushQueue();
}

// The constructor of this namespace-scope object runs during static initialisation and registers
// the flush hook.
struct InstallFlushHook {
  InstallFlushHook() { setAssertionFlushHook(&flushBeforeAbort); }
} installFlushHook;

// Big-endian: 0x0102031E becomes the bytes 01 02 03 1E.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

}  // namespace

LogDestIpc::LogDestIpc() : LogDest(nullptr) {}

LogDestIpc::LogDestIpc(const char* name) : LogDest(name) {}

LogDestIpc& LogDestIpc::instance() {
  // Never destroyed: logging may go on during exit.
  static LogDestIpc* inst = [] {
    auto* created = new LogDestIpc("ipc");
    ipcInstance.store(created);
    return created;
  }();
  return *inst;
}

LogDestIpc* LogDestIpc::existing() { return ipcInstance.load(); }

void LogDestIpc::setIpc(Connection* connection) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  connection_ = connection;
  connected_ = false;
}

void LogDestIpc::connectionGone(Connection* connection) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (connection_ == connection) {
    connection_ = nullptr;
    connected_ = false;
  }
}

void LogDestIpc::setPeerLevel(uint32_t level) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A peer level above INT_MAX is clamped, so 0xFFFFFFFF becomes INT_MAX rather than a negative
    // int.
    setLevel(level > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(level));
    connected_ = true;
  }
  // Both calls run after the lock is released; flushQueue takes the lock itself.
  LogSrc::updateAllLevels();
  flushQueue();
}

void LogDestIpc::kicked() { flushQueue(); }

void LogDestIpc::flushQueue() {
  std::vector<Entry> entries;
  Connection* connection;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!connected_ || !connection_)
      return;
    // Swapping leaves queue_ empty, so writes made while sending go into a fresh queue, and the
    // sends run without the mutex held.
    entries.swap(queue_);
    connection = connection_;
  }
  for (const Entry& e : entries)
    connection->sendMessage("logMsg", encodeLogMsg(e.level, e.source.c_str(), e.text.c_str()));
  connection->flush();
}

void LogDestIpc::write(int level, const char* source, const char* text) {
  Connection* toKick = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A message above this destination's level is dropped first. With exactly 1000 entries the
    // next message is replaced by one level-0 notice; at 1001 entries everything is dropped until
    // a flush empties the queue.
    if (this->level() < level || queue_.size() > kMaxQueue)
      return;
    if (queue_.size() == kMaxQueue)
      queue_.push_back({0, "LogDestIpc", "Too many messages, discarding further ones"});
    else
      queue_.push_back({level, source ? source : "", text ? text : ""});
    // Before the peer is connected nothing is kicked; the queue waits for setPeerLevel to flush
    // it.
    if (connection_ && connected_)
      toKick = connection_;
  }
  if (toKick)
    toKick->kick();
}

bool LogDestIpc::isConnected() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return connected_;
}

std::vector<LogDestIpc::Entry> LogDestIpc::queued() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return queue_;
}

std::vector<uint8_t> LogDestIpc::encodeLogMsg(int level, const char* source, const char* text) {
  std::vector<uint8_t> out;
  putU32(out, static_cast<uint32_t>(level));
  // The source is cut to 255 bytes so its length fits one byte. Example: level 30, source "ab",
  // text "hi" gives 00 00 00 1E 02 'a' 'b' 00 00 00 02 'h' 'i', 13 bytes.
  size_t sourceLen = source ? strnlen(source, 255) : 0;
  out.push_back(static_cast<uint8_t>(sourceLen));
  out.insert(out.end(), source, source + sourceLen);
  size_t textLen = text ? strnlen(text, kMaxText) : 0;
  putU32(out, static_cast<uint32_t>(textLen));
  out.insert(out.end(), text, text + textLen);
  return out;
}

bool LogDestIpc::decodeSetLogLevel(const std::vector<uint8_t>& body, uint32_t& level) {
  if (body.size() < 4)
    return false;
  // Bytes beyond the first four are ignored.
  level = (uint32_t{body[0]} << 24) | (uint32_t{body[1]} << 16) | (uint32_t{body[2]} << 8) | body[3];
  return true;
}

}  // namespace plat
