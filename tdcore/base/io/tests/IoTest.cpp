#include "io/Io.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Records its shutdowns in a shared log instead of deleting itself.
class FakeIo : public io::Io {
public:
  FakeIo(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  ~FakeIo() override = default;
  void setHandler(io::IoHandler*, bool) override {}
  void shutdown(bool flush, bool tellHandler) override {
    log_->push_back(name_ + (flush ? ":flush" : ":noflush") + (tellHandler ? ":tell" : ":quiet"));
  }
  const char* getName() override { return name_.c_str(); }
  void setTimeout(int) override {}

private:
  std::string name_;
  std::vector<std::string>* log_;
};

TEST(IoOwner, ReleasingTheHeldIoShutsItDownWithTheOwnersFlags) {
  std::vector<std::string> log;
  FakeIo a("a", &log), b("b", &log), c("c", &log);
  {
    io::IoOwner owner(&a, true, false);
    EXPECT_EQ(owner.get(), &a);
    EXPECT_TRUE(owner);
    owner.reset(&b);  // replacing shuts the old one down
    EXPECT_EQ(log, std::vector<std::string>{"a:flush:quiet"});
    owner.tellHandler = true;
    owner.reset(&b);  // the same io again: nothing happens
    EXPECT_EQ(log.size(), 1u);
    owner.reset(&c);
  }  // the destructor releases c
  EXPECT_EQ(log, (std::vector<std::string>{"a:flush:quiet", "b:flush:tell", "c:flush:tell"}));
}

TEST(IoOwner, MovingPassesTheIoAndTheFlags) {
  std::vector<std::string> log;
  FakeIo a("a", &log), b("b", &log);
  io::IoOwner first(&a, false, true);
  io::IoOwner second(std::move(first));
  EXPECT_FALSE(first);
  EXPECT_EQ(second.get(), &a);
  EXPECT_TRUE(second.tellHandler);

  io::IoOwner third(&b);
  third = std::move(second);  // b goes with third's own flags
  EXPECT_EQ(log, std::vector<std::string>{"b:noflush:quiet"});
  EXPECT_EQ(third.get(), &a);
  EXPECT_TRUE(third.tellHandler);

  EXPECT_EQ(third.release(), &a);  // given up without a shutdown
  EXPECT_FALSE(third);
  EXPECT_EQ(log.size(), 1u);
}

TEST(IoDeathTest, MarkReadableIsFatalWhereNotProvided) {
  std::vector<std::string> log;
  FakeIo a("a", &log);
  EXPECT_DEATH(a.markReadable(), "Io::markReadable\\(\\) not implemented for this Io");
}

}  // namespace
