// Random bytes from the kernel: the getrandom system call, or the random
// devices on kernels without it.
#pragma once

#include <cstddef>

#include "rdr/Types.h"

namespace os {

// Fills buf with len bytes. Throws plat::Exception "/dev/random not
// supported", plat::SystemException "open(<path>)", "read(random)" or
// plat::Exception "no bytes from read(random)" when the devices fail.
void getEntropy(rdr::u8* buf, int len);

namespace entropy_detail {

// The sources getEntropy uses, replaceable so that the fallback can be
// exercised: the system call (returns bytes or -1 with errno) and the two
// device paths tried in order.
struct Sources {
  long (*getrandom)(void* buf, size_t len, unsigned flags);
  const char* urandomPath;
  const char* randomPath;
};
const Sources& systemSources();
void getEntropyFrom(const Sources& sources, rdr::u8* buf, int len);

}  // namespace entropy_detail

}  // namespace os
