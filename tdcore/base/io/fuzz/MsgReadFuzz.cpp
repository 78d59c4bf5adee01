// Fuzzes the named-message reader: arbitrary bytes arrive on a connection and
// are read as named messages, both synchronously and from the loop's
// readable calls. Every outcome must be a delivered message, a logged or
// answered unknown name, or a dropped connection: never a crash or a hang.

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/MsgIpc.h"
#include "plat/Exception.h"
#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"

namespace {

class MemIo : public io::Io {
public:
  explicit MemIo(const std::string& input) : input_(input), inStream_(input_.data(), input_.size()) {
    in = &inStream_;
    out = &outStream_;
  }
  void setHandler(io::IoHandler* h, bool) override { handler = h; }
  void shutdown(bool, bool) override { delete this; }
  const char* getName() override { return "<fuzz>"; }
  void setTimeout(int) override {}

  io::IoHandler* handler = nullptr;

private:
  std::string input_;
  rdr::MemInStream inStream_;
  rdr::MemOutStream outStream_{-1, 1 << 20};
};

struct Owner : io::MsgIpc::Callback {
  void msgIpcChanged(io::MsgIpc&) override {}
  bool msgAllowed(io::MsgIpc&, const char* name, bool outgoing) override {
    return outgoing || std::string(name) != "refused";
  }
};

// Reads a few typed fields, as real readers do, and asks for more data once
// in a while.
struct Reader : io::MsgIpc::Reader {
  bool handleMsg(io::MsgIpc& channel, const char* name, rdr::InStream& in) override {
    std::string n = name;
    if (n == "ping") {
      rdr::OutStreamV4& out = channel.writeMsg("pong");
      out.writeU32(in.readU32());
      out.endMsg(true);
    } else if (n == "text") {
      in.readString(4096, true);
    } else if (n == "again") {
      return (calls++ % 3) == 2;
    } else if (n == "drop") {
      channel.disconnect(true);
    } else if (n == "leave") {
      channel.removeReader(this);
    }
    return true;
  }
  int calls = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  uint8_t mode = data[0];
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  Owner owner;
  Reader named, rest;
  io::MsgIpc ipc(&owner, "fuzz", (mode & 1) != 0, false);
  ipc.replyBadMsg = (mode & 2) != 0;
  ipc.dropOnGarbage = (mode & 4) != 0;
  for (const char* name : {"ping", "text", "again", "drop", "leave", "refused"})
    ipc.addReader(name, &named);
  if (mode & 8)
    ipc.addReader(nullptr, &rest);
  MemIo* mem = new MemIo(input);
  ipc.ioAccept(io::IoOwner(mem));
  if (mode & 1) {
    // Paused: read synchronously, going on after each failed message.
    for (int i = 0; i < 10000 && ipc.isConnected(); i++) {
      try {
        ipc.readMessage((mode & 16) ? "ping" : nullptr);
      } catch (const rdr::EndOfStream&) {
        break;
      } catch (const plat::Exception&) {
      }
    }
  } else if (mem->handler) {
    // Read from the loop: one call reads on until the data runs out.
    mem->handler->ioReadable(*mem);
  }
  return 0;
}
