// Fuzzes the input stream's readers (lines, length-prefixed strings, integers,
// items) over arbitrary bytes: every read must stay inside the data and end in
// a value or one of the stream exceptions.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "plat/DString.h"
#include "plat/Exception.h"
#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"
#include "rdr/StrWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  // The first byte chooses the order of the readers; the rest is the stream.
  uint8_t ops = data[0];
  std::vector<uint8_t> bytes(data + 1, data + size);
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
  return 0;
}
