// Descriptor and socket utilities: the process set-up for descriptor I/O and
// descriptors that child processes do not inherit unless asked.
#pragma once

#include <sys/socket.h>

namespace os {

// Ignores SIGPIPE (unless the program installed its own handler) and lowers
// the soft descriptor limit to 1024, since select() serves no higher
// descriptor. Runs once.
void initProcessForFds();
void ensureProcessForFds();
// For a forked child before it runs another program.
void restoreProcessForFds(bool restoreLimit);

bool setInheritableNoThrow(int fd, bool inheritable, bool closeOnFailure);
void setInheritable(int fd, bool inheritable, bool closeOnFailure);
bool getInheritable(int fd);
void setBlocking(int fd, bool blocking);
int dupNoInherit(int fd);
void dup2NoInherit(int oldFd, int newFd);
bool dup2NoInheritNoThrow(int oldFd, int newFd);
int closeFd(int fd);

}  // namespace os

namespace io {

int socketNoInherit(int domain, int type, int protocol);
void socketPairNoInherit(int sv[2]);
void pipeNoInherit(int fds[2]);
// -1 when no connection is pending (EAGAIN, ECONNABORTED, EPERM).
int acceptNoInherit(int listenFd);
int bindSocket(const sockaddr* address, socklen_t length, int type, bool reusePort);
void connectSocket(int fd, const sockaddr* address, socklen_t length, int type);
int connectNew(const sockaddr* address, socklen_t length, int type, bool blocking);

void setRecvBufferSize(int fd, int wanted);
void setSendBufferSize(int fd, int wanted);
int setSocketBufferSize(int fd, int wanted, int option, const char* optionName);
bool setPathMtuDiscovery(int fd, int family, bool discover);

// DSCP marking of new sockets (0: none).
void setDscp(int value);
void applyDscp(int fd);
void applyDscpIfValid(int fd);

}  // namespace io
