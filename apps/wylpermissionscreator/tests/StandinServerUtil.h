// The stand-in for the server programs (tdcore/base/os/tests/standin-server.sh)
// and the files it keeps in its state folder (WYL_STANDIN_DIR).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "product/tests/Sandbox.h"

namespace apptest {

// Copies the stand-in to `target` (over a file already there), executable.
inline void installStandinServer(const std::string& target) {
  std::filesystem::copy_file(TD_STANDIN_SERVER, target, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(target, std::filesystem::perms(0755));
}

// A file of the stand-in's state folder, "<none>" when absent.
inline std::string standinFile(const std::string& path) {
  return access(path.c_str(), F_OK) == 0 ? product::testing::readFile(path) : "<none>";
}

}  // namespace apptest
