// Starting the program under test from a forked child.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

namespace apptest {

// In the child: replaces the process with `program`, the arguments and
// exactly the environment given; 127 when it cannot be run.
[[noreturn]] inline void execProgram(std::string program, std::vector<std::string> args,
                                     std::vector<std::string> env) {
  std::vector<char*> argv{program.data()};
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  execve(program.c_str(), argv.data(), envp.data());
  _exit(127);
}

}  // namespace apptest
