// Fuzzes the input stream's readers (lines, length-prefixed strings, integers,
// items) over arbitrary bytes: every read must stay inside the data and end in
// a value or one of the stream exceptions. The same reads through a buffered
// stream whose source hands out the data in small pieces (so that its buffer
// refills, keeps checkpoints and repositions with setPos) must give exactly
// what the memory stream gives.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "plat/DString.h"
#include "plat/Exception.h"
#include "plat/Utf8.h"
#include "plat/fuzz/FuzzSupport.h"
#include "rdr/BufferedInStream.h"
#include "rdr/Exceptions.h"
#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"
#include "rdr/StrWriter.h"

namespace {

// A buffered stream over bytes that its source delivers a few at a time.
class PieceInStream : public rdr::BufferedInStream {
public:
  PieceInStream(const std::vector<uint8_t>& bytes, std::vector<int> pieces, int bufSize)
      : BufferedInStream(bufSize), bytes_(bytes), pieces_(std::move(pieces)) {}

protected:
  int readData(rdr::u8* dest, int max) override {
    if (offset_ >= bytes_.size())
      throw rdr::EndOfStream("End of pieces");
    int piece = pieces_.empty() ? 1 : pieces_[next_++ % pieces_.size()];
    int n = static_cast<int>(std::min<size_t>({static_cast<size_t>(piece), static_cast<size_t>(max),
                                               bytes_.size() - offset_}));
    memcpy(dest, bytes_.data() + offset_, static_cast<size_t>(n));
    offset_ += static_cast<size_t>(n);
    return n;
  }

private:
  const std::vector<uint8_t>& bytes_;
  std::vector<int> pieces_;
  size_t next_ = 0;
  size_t offset_ = 0;
};

// The first reads: every reader in turn over the memory stream alone.
void readAll(uint8_t ops, const std::vector<uint8_t>& bytes) {
  rdr::MemInStream in(bytes.data(), bytes.size());
  rdr::MemOutStream copy(0, 4096);
  rdr::StrWriter writer(&copy);
  plat::DString line;
  try {
    for (int step = 0; step < 10000; step++) {
      switch ((ops + step) % 8) {
        case 0: {
          bool sawNul = false;
          in.readLine(line, 1 + (ops >> 3), &sawNul, (step & 1) != 0);
          writer.append(line.c_str(), -1);
          break;
        }
        case 1:
          writer.append(in.readString(64, true).c_str(), -1);
          break;
        case 2:
          in.readShortStdString((step & 2) != 0);
          break;
        case 3:
          in.readBoundedU32(in.readU8());
          break;
        case 4: {
          int n = 1 + (ops & 7);
          const rdr::u8* items = in.getItems(3, &n, false);
          if (items)
            writer.appendf("%d:%02x", n, items[0]);
          break;
        }
        case 5: {
          rdr::u8 buf[8];
          in.readBytesFindNul(buf, 1 + (ops & 7));
          break;
        }
        case 6:
          in.skip(in.readU16() & 15);
          break;
        default:
          writer.appendChar(static_cast<int>(in.readU32() & 0x1FFFFF), 1);
          break;
      }
    }
  } catch (const plat::Exception&) {
  }
}

// One read on a stream, as text for comparison.
std::string readOne(rdr::InStream& in, int op, int arg) {
  bool validate = (arg & 1) != 0;
  switch (op) {
    case 0:
      return std::to_string(in.readU8());
    case 1:
      return std::to_string(in.readU16());
    case 2:
      return std::to_string(in.readU32());
    case 3: {
      plat::DString line;
      bool sawNul = false;
      bool clean = in.readLine(line, arg, &sawNul, validate);
      if (validate)
        FUZZ_CHECK(plat::isValidUtf8(line.c_str()));
      return std::string(line.c_str()) + (sawNul ? "|nul" : "") + (clean ? "" : "|repaired");
    }
    case 4: {
      std::string s = in.readStdString(static_cast<rdr::u32>(arg), validate);
      if (validate)
        FUZZ_CHECK(plat::isValidUtf8(s.data(), s.data() + s.size()));
      return s;
    }
    case 5:
      return in.readString(static_cast<rdr::u32>(arg), validate).c_str();
    case 6:
      return in.readShortStdString(validate);
    case 7: {
      plat::String s = plat::String::copy("old");
      in.readShortStringInto(s, validate);
      return s.c_str();
    }
    case 8:
      return in.readStdStringBody(arg, validate);
    case 9: {
      plat::DString out("old");
      in.readDString(arg, out, validate);
      return out.c_str();
    }
    case 10: {
      std::vector<rdr::u8> buf(static_cast<size_t>(arg));
      int nul = in.readBytesFindNul(buf.data(), arg);
      return std::string(buf.begin(), buf.end()) + std::to_string(nul);
    }
    case 11:
      in.skip(arg);
      return std::to_string(in.pos());
    case 12:
      in.setCheckpoint();
      return std::to_string(in.pos());
    case 13:
      in.rewindToCheckpoint();
      return std::to_string(in.pos());
    case 14:
      in.setPos(in.pos() - arg + 8);
      return std::to_string(in.pos());
    default: {
      rdr::u8 buf[64];
      const rdr::u8* p = in.getBytes(buf, arg % 64);
      return std::string(p, p + arg % 64);
    }
  }
}

struct Outcome {
  std::string value;
  const char* error = nullptr;  // the exception's type name, when one was thrown
  std::string message;
};

Outcome attempt(rdr::InStream& in, int op, int arg) {
  Outcome o;
  try {
    o.value = readOne(in, op, arg);
  } catch (const plat::Exception& e) {
    o.error = typeid(e).name();
    o.message = e.message();
  }
  return o;
}

void compareBuffered(FuzzedDataProvider& input, const std::vector<uint8_t>& bytes) {
  int bufSize = input.ConsumeIntegralInRange<int>(4, 300);
  std::vector<int> pieces;
  for (int i = input.ConsumeIntegralInRange<int>(1, 8); i > 0; i--)
    pieces.push_back(input.ConsumeIntegralInRange<int>(1, 40));
  std::vector<std::pair<int, int>> steps;
  while (input.remaining_bytes() >= 2 && steps.size() < 200) {
    int op = input.ConsumeIntegralInRange<int>(0, 15);
    steps.emplace_back(op, input.ConsumeIntegralInRange<int>(0, 100));
  }
  rdr::MemInStream mem(bytes.data(), bytes.size());
  PieceInStream buffered(bytes, pieces, bufSize);
  for (auto [op, arg] : steps) {
    Outcome a = attempt(mem, op, arg);
    Outcome b = attempt(buffered, op, arg);
    // Only a buffer too small for what the checkpoint keeps may refuse what
    // the memory stream can do.
    if (b.error && b.message == "InStream overrun: buffer size exceeded")
      return;
    FUZZ_CHECK(a.value == b.value);
    FUZZ_CHECK((a.error == nullptr) == (b.error == nullptr));
    if (a.error) {
      FUZZ_CHECK(strcmp(a.error, b.error) == 0);
      // What a failed read consumed is not specified; the comparison ends.
      return;
    }
    FUZZ_CHECK(mem.pos() == buffered.pos());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  FuzzedDataProvider input(data, size);
  uint8_t ops = input.ConsumeIntegral<uint8_t>();
  // The stream's bytes, as an exact-size copy so that any read past the end
  // is caught.
  std::string text = input.ConsumeRandomLengthString(4096);
  std::vector<uint8_t> bytes(text.begin(), text.end());
  readAll(ops, bytes);
  compareBuffered(input, bytes);
  return 0;
}
