/*
 * Sets up the socket an elevated child connects back to. The constructor picks a random path and
 * token and puts the SHA-256 hex of the token, plus the socket path, into config's arguments
 * before the launch. It then creates the private NamedPipeListener. Each accepted connection first
 * receives the raw token, either from the loop via ioAccept or from the caller via acceptNow.
 */
#include "os/LaunchPipeListener.h"

#include "crypto/RandomStream.h"
#include "crypto/Sha.h"
#include "os/Elevate.h"
#include "os/RuntimeDir.h"
#include "os/SocketUtil.h"
#include "plat/ConfigParameter.h"
#include "plat/Hex.h"
#include "plat/LogSrc.h"
#include "plat/StrUtil.h"
#include "rdr/OutStream.h"

namespace os {

namespace {

plat::LogSrc vlog("LaunchPipeListener");

plat::BoolParameter lppDebug("_lppDebug", "", false);

}  // namespace

LaunchPipeListener::LaunchPipeListener(LaunchProcess::Config& config, LaunchWithPipeCallback* callback)
    : config_(&config), callback_(callback) {
  // The runtime folder of the user who will connect: the target user's, or
  // this process's own.
  std::string user = std::to_string(config.runAsUid);
  // Uid 0 means no target user, so the path is taken from this process's own runtime folder.
  const char* owner = config.runAsUid != 0 ? user.c_str() : nullptr;

  plat::String hashHex;
  plat::String path;
  {
    crypto::RandomStream random;
    // A zero identifier would leave the name without one.
    rdr::u32 id = 0;
    while (id == 0)
      id = random.readU32();
    path = getRuntimePath("launchpipe", owner, nullptr, id, -1);
    random.readBytes(token_.data(), kTokenSize);
    // Only the hash appears on the command line, where other processes can read it; the token
    // itself travels only over the socket.
    crypto::Sha sha(256, false);
    sha.update(kTokenSize, token_.data());
    rdr::u8 digest[32];
    sha.finish(digest, sizeof digest);
    hashHex = plat::binToHex(sizeof digest, digest);
  }

  std::vector<std::string>& args = config.args;
  // The debug flag comes before "-hash", so the child sees it first.
  if (lppDebug.getValue())
    args.push_back("-lppDebug");
  args.push_back("-hash");
  args.push_back(hashHex.get());
  if (config.dl == 2)
    args.push_back("-fork");
  args.push_back(path.get());
  args.insert(args.end(), config.argsAfterFd.begin(), config.argsAfterFd.end());
  // Clearing argsAfterFd keeps those arguments from being added a second time later; the socket
  // path now comes before them.
  config.argsAfterFd.clear();

  NamedPipeListener::Config listenerConfig;
  listenerConfig.path = path.get();
  // The socket belongs to the target user, so that the lowered child is able to connect to it.
  listenerConfig.owner = config.runAsUid != 0 ? config.runAsUid : NamedPipeListener::kNoOwner;
  listenerConfig.makeDir = true;
  listenerConfig.privateSocket = true;
  listener_ = std::make_unique<NamedPipeListener>(listenerConfig);
  // Without an acceptor, connections wait in the backlog until acceptNow takes them.
  if (callback_)
    listener_->setAcceptor(this);
}

LaunchPipeListener::~LaunchPipeListener() {
  listener_.reset();
  // The listener is destroyed before the token is wiped, so no accept can send a token that has
  // already been zeroed.
  plat::secureZero(token_.data(), token_.size());
}

void LaunchPipeListener::stopAccepting() { listener_->setAcceptor(nullptr); }

void LaunchPipeListener::sendToken(io::Io& io) {
  io.out->writeBytes(token_.data(), kTokenSize);
  io.out->flush();
}

void LaunchPipeListener::ioAccept(io::IoOwner io) {
  try {
    sendToken(*io);
  } catch (const plat::Exception& e) {
    vlog.error("ioAccept error: %s", plat::Exception::describe(e).c_str());
    // The callback is still told, but with an empty connection, so it can treat the launch as
    // failed.
    io.reset();
  }
  if (callback_)
    callback_->launchComplete(io);
}

io::IoOwner LaunchPipeListener::acceptNow() {
  // A connection that went away after it was seen must not leave the caller
  // waiting in accept.
  setBlocking(listener_->fd, false);
  io::IoOwner io = listener_->acceptIo();
  if (!io)
    throw LaunchFailed("Launch failed: acceptIo() failed for %s", config_->programName());
  io->flags.insert("incoming");
  sendToken(*io);
  return io;
}

}  // namespace os
