/*
 * Tests TtySerialPort, its opener, and SerialLink's open and poll on a real pseudo-terminal.
 * PseudoTerminal holds the master end and plays the device: the port opens the slave by path, Send
 * and Receive move bytes through the master, and Queued counts what waits in the slave's input
 * through a descriptor of its own. RefusingOpener and HangingOpener drive the link's timed open.
 * AnsweringLinkora, used as the link's clock, answers each poll byte during the link's one-second
 * wait, so no real second passes.
 */
#include "link/tty_serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <future>
#include <numeric>
#include <thread>
#include <vector>

#include "link/serial_link.h"
#include "tests/testkit/manual_clock.h"

namespace korva {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
using namespace std::string_literals;

// Bound on each wait for the kernel to move bytes or close descriptors.
constexpr milliseconds kPatience{2000};

Bytes Counting(std::size_t count, std::uint8_t first) {
  Bytes bytes(count);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

bool Within(milliseconds limit, int descriptor, short events) {
  pollfd watched{.fd = descriptor, .events = events, .revents = 0};
  // True only if poll reports the one descriptor ready with one of the asked events; a timeout or
  // an error gives false.
  return poll(&watched, 1, static_cast<int>(limit.count())) == 1 && (watched.revents & events) != 0;
}

// The device's end of a pseudo-terminal; the port under test opens the other end by its path.
class PseudoTerminal {
 public:
  PseudoTerminal() : master_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    // grantpt and unlockpt make the slave openable by its path.
    grantpt(master_);
    unlockpt(master_);
  }
  ~PseudoTerminal() { close(master_); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  std::string SlavePath() const {
    std::array<char, 64> path{};
    ptsname_r(master_, path.data(), path.size());
    return path.data();
  }

  // The slave's line settings, which the master shares.
  termios Settings() const {
    termios settings{};
    tcgetattr(master_, &settings);
    return settings;
  }
  void SetSettings(const termios& settings) { tcsetattr(master_, TCSANOW, &settings); }

  // Returns once the bytes wait in the slave's input queue, so a port may count them at once.
  void Send(const Bytes& bytes) {
    // Counting from what is already queued lets Send follow earlier unread bytes. It then checks
    // every millisecond until all of them have arrived or the patience runs out.
    const std::size_t expected = Queued() + bytes.size();
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    for (const auto deadline = steady_clock::now() + kPatience; Queued() < expected;) {
      ASSERT_LT(steady_clock::now(), deadline) << "the bytes did not reach the slave";
      std::this_thread::sleep_for(milliseconds{1});
    }
  }

  // What the port wrote, as far as it arrives within the patience.
  Bytes Receive(std::size_t count) {
    Bytes received;
    std::array<std::uint8_t, 256> chunk{};
    // Reads at most what is still missing and stops early when nothing arrives within the
    // patience, so fewer than count bytes may come back.
    while (received.size() < count && Within(kPatience, master_, POLLIN)) {
      const ssize_t read = ::read(master_, chunk.data(), std::min(chunk.size(), count - received.size()));
      if (read <= 0) break;
      received.insert(received.end(), chunk.begin(), chunk.begin() + read);
    }
    return received;
  }

  // Seen through a descriptor of its own, which leaves the port's descriptors alone.
  std::size_t Queued() const {
    // O_NONBLOCK keeps the open from waiting, O_NOCTTY keeps the slave from becoming a controlling
    // terminal, and FIONREAD gives the number of bytes in its input queue.
    const int watcher = open(SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int queued = 0;
    ioctl(watcher, FIONREAD, &queued);
    close(watcher);
    return static_cast<std::size_t>(queued);
  }

  // The master hears a hang-up once every descriptor of the slave is closed.
  bool SlaveClosedWithin(milliseconds limit) const { return Within(limit, master_, POLLHUP); }

 private:
  int master_;
};

std::unique_ptr<SerialPort> OpenPort(const std::string& path) {
  SerialOpenOutcome outcome = TtySerialPortOpener{}.Open(path);
  // Any error fails the test with the system's text, but the port is still returned for the
  // caller's null check.
  EXPECT_EQ(outcome.ErrorCode, 0) << outcome.ErrorText;
  return std::move(outcome.Port);
}

TEST(TtySerialPortTest, SetsTheLineTo115200EightDataBitsNoParityOneStopBitRaw) {
  PseudoTerminal line;
  termios found = line.Settings();
  // Parity, two stop bits, software flow control and a changed start character are set first, so
  // the checks below see what the open changed.
  found.c_cflag |= PARENB | CSTOPB;
  found.c_iflag |= IXOFF | IXANY;
  found.c_cc[VSTART] = 0x01;
  line.SetSettings(found);

  ASSERT_NE(OpenPort(line.SlavePath()), nullptr);
  const termios set = line.Settings();
  EXPECT_EQ(cfgetispeed(&set), B115200);
  EXPECT_EQ(cfgetospeed(&set), B115200);
  EXPECT_EQ(set.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(set.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(set.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(set.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(set.c_iflag & (IXON | IXOFF | IXANY), 0u) << "no software flow control on a binary line";
  EXPECT_EQ(set.c_oflag & OPOST, 0u);
  EXPECT_EQ(set.c_cc[VSTART], 0x01) << "special characters stay as found";
}

TEST(TtySerialPortTest, CountsReadsAndWritesBytesUntranslated) {
  PseudoTerminal line;
  const auto port = OpenPort(line.SlavePath());
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->BytesWaiting(), 0u);

  // Every byte value, among them carriage return, interrupt, start and stop characters.
  const Bytes everyByte = Counting(256, 0);
  line.Send(everyByte);
  EXPECT_EQ(port->BytesWaiting(), 256u);
  Bytes received(256);
  ASSERT_TRUE(port->Read(received));
  EXPECT_EQ(received, everyByte);

  Bytes more(1);
  EXPECT_FALSE(port->Read(more)) << "a read asks only for queued bytes and never waits";

  // Carriage return and the stop character must reach the master unchanged.
  for (const int byte : {0xFF, 0x0D, 0x13})
    ASSERT_TRUE(port->Write(static_cast<std::uint8_t>(byte), milliseconds{100}));
  EXPECT_EQ(line.Receive(3), (Bytes{0xFF, 0x0D, 0x13}));
}

TEST(TtySerialPortTest, AWriteTheLineDoesNotTakeGivesUpAtTheTimeLimit) {
  PseudoTerminal line;
  const auto port = OpenPort(line.SlavePath());
  ASSERT_NE(port, nullptr);
  // Nobody reads the master, so the line fills up.
  const int filler = open(line.SlavePath().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // The kernel moves bytes on towards the master behind the writer's back, so the line counts as
  // full only once it stays so for a while.
  const Bytes chunk(4096, 0x55);
  // Writes until the line refuses, then waits up to 50 ms for room; only a line that stays full
  // ends the loop.
  do {
    while (write(filler, chunk.data(), chunk.size()) > 0) {
    }
  } while (Within(milliseconds{50}, filler, POLLOUT));
  close(filler);

  const auto start = steady_clock::now();
  // The write is expected to fail, and not before its 30 ms have passed.
  EXPECT_FALSE(port->Write(0xFF, milliseconds{30}));
  EXPECT_GE(steady_clock::now() - start, milliseconds{30});
}

TEST(TtySerialPortTest, AMissingPathGivesTheSystemsErrorNumberAndText) {
  const SerialOpenOutcome outcome = TtySerialPortOpener{}.Open("/dev/no-such-rfcomm");
  EXPECT_EQ(outcome.Port, nullptr);
  EXPECT_EQ(outcome.ErrorCode, ENOENT);
  // The text is the system's description of ENOENT, passed on unchanged.
  EXPECT_EQ(outcome.ErrorText, "No such file or directory");
}

struct OpenFixture {
  // Clock is declared before Link, so it exists when Link is built with it; the limit defaults to
  // kSerialOpenTimeLimit.
  explicit OpenFixture(std::shared_ptr<SerialPortOpener> opener, milliseconds limit = kSerialOpenTimeLimit)
      : Link(Clock, std::move(opener), limit) {}

  testkit::ManualClock Clock;
  SerialLink Link;
};

TEST(OpenSerialPortTest, AGoodOpenAdoptsThePortAndNamesIt) {
  PseudoTerminal line;
  OpenFixture open{std::make_shared<TtySerialPortOpener>()};
  ASSERT_TRUE(open.Link.OpenSerialPort(line.SlavePath()));
  EXPECT_TRUE(open.Link.SerialHandleValid());
  EXPECT_EQ(open.Link.SerialPortStatusText(), "Port= " + line.SlavePath());

  open.Link.CloseSerialPort();
  EXPECT_FALSE(open.Link.SerialHandleValid());
  // The master's hang-up shows that the port's descriptor was really closed.
  EXPECT_TRUE(line.SlaveClosedWithin(kPatience));
}

TEST(OpenSerialPortTest, AFailedOpenTellsTheErrorNumberPortAndSystemText) {
  OpenFixture open{std::make_shared<TtySerialPortOpener>()};
  EXPECT_FALSE(open.Link.OpenSerialPort("/dev/no-such-rfcomm"));
  EXPECT_FALSE(open.Link.SerialHandleValid());
  // 2 is ENOENT's number on Linux. The error number, the port and the system text are joined, with
  // a carriage return before the text.
  EXPECT_EQ(open.Link.SerialPortStatusText(),
            "Error #2 while opening Bluetooth port /dev/no-such-rfcomm\rNo such file or directory");
}

// The operating system's answer to an open, as told.
class RefusingOpener final : public SerialPortOpener {
 public:
  RefusingOpener(int code, std::string text) : code_(code), text_(std::move(text)) {}
  // Every open fails with the given number and text and returns no port.
  SerialOpenOutcome Open(const std::string&) override { return {nullptr, code_, text_}; }

 private:
  int code_;
  std::string text_;
};

TEST(OpenSerialPortTest, TheSystemTextLosesTrailingBlanksControlsAndFullStops) {
  const std::pair<std::string, std::string> cases[] = {
      {"Permission denied", "Permission denied"},
      {"Access is denied.\r\n", "Access is denied"},
      {"Busy . .\t\0"s, "Busy"},
      {"v1.2 in use", "v1.2 in use"},
      {" .", ""},
  };
  for (const auto& [systemText, shown] : cases) {
    OpenFixture open{std::make_shared<RefusingOpener>(13, systemText)};
    EXPECT_FALSE(open.Link.OpenSerialPort("rfcomm0"));
    EXPECT_EQ(open.Link.SerialPortStatusText(), "Error #13 while opening Bluetooth port rfcomm0\r" + shown);
  }
}

// Opens only once the test lets it, long after the link has stopped waiting. It tells the test when the
// abandoned worker lets go of it.
class HangingOpener final : public SerialPortOpener {
 public:
  HangingOpener(std::shared_future<void> release, std::promise<void> released)
      : release_(std::move(release)), released_(std::move(released)) {}
  // Fulfilling released here tells the test when the last owner has let go of the opener.
  ~HangingOpener() override { released_.set_value(); }

  SerialOpenOutcome Open(const std::string& path) override {
    // Blocks until the test sets release, then opens for real.
    release_.wait();
    return TtySerialPortOpener{}.Open(path);
  }

 private:
  std::shared_future<void> release_;
  std::promise<void> released_;
};

TEST(OpenSerialPortTest, AnOpenThatHangsIsAbandonedAtTheLimitAndClosesWhatItOpensLater) {
  PseudoTerminal line;
  std::promise<void> release;
  std::promise<void> openerReleased;
  std::future<void> workerDone = openerReleased.get_future();
  // The opener is moved into the fixture, so the test keeps no owner of it and its destruction
  // alone makes workerDone ready.
  auto opener = std::make_shared<HangingOpener>(release.get_future().share(), std::move(openerReleased));
  {
    const milliseconds limit{40};
    OpenFixture open{std::move(opener), limit};
    const auto start = steady_clock::now();
    // The open must return after the 40 ms limit but long before the worker is released, with no
    // status text and no handle.
    EXPECT_FALSE(open.Link.OpenSerialPort(line.SlavePath()));
    const auto took = steady_clock::now() - start;
    EXPECT_GE(took, limit);
    EXPECT_LT(took, milliseconds{1000});
    EXPECT_EQ(open.Link.SerialPortStatusText(), "");
    EXPECT_FALSE(open.Link.SerialHandleValid());
  }
  // The link is gone before the open finishes: the worker must not need it.
  release.set_value();
  // The link is gone by now. workerDone shows that the late open finished and the opener was
  // dropped, and the hang-up shows that the port it opened was closed.
  ASSERT_EQ(workerDone.wait_for(kPatience), std::future_status::ready);
  EXPECT_TRUE(line.SlaveClosedWithin(kPatience)) << "the late port is closed, not leaked";
}

// The Linkora's end of the line during a poll: it takes the poll byte, sends its next answer and
// lets the one-second wait pass at once.
class AnsweringLinkora final : public Clock {
 public:
  explicit AnsweringLinkora(PseudoTerminal& line) : line_(line) {}

  milliseconds Now() const override { return time_.Now(); }
  void WaitSeconds(double seconds) override {
    // Each wait takes the poll byte and then sends the front answer, so a test queues one answer
    // per expected poll. Send returns once the answer is queued, so the read after the wait sees
    // all of it, while time moves only on the manual clock.
    const Bytes pollByte = line_.Receive(1);
    PollBytes.insert(PollBytes.end(), pollByte.begin(), pollByte.end());
    line_.Send(Answers.front());
    Answers.pop_front();
    time_.WaitSeconds(seconds);
  }

  std::deque<Bytes> Answers;
  Bytes PollBytes;

 private:
  PseudoTerminal& line_;
  testkit::ManualClock time_;
};

class PollOverPtyTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(link.OpenSerialPort(line.SlavePath())) << link.SerialPortStatusText(); }

  // Declared in this order because linkora refers to line and link refers to linkora.
  PseudoTerminal line;
  AnsweringLinkora linkora{line};
  SerialLink link{linkora};
};

TEST_F(PollOverPtyTest, ReadsEveryAnswerOfMoreThan43BytesAndKeepsBytes2To41) {
  for (const std::size_t size : {44u, 100u, 300u}) {
    linkora.Answers.push_back(Counting(size, 1));
    const std::optional<VaruBlock> block = link.PollSerialPort();
    ASSERT_TRUE(block) << size;
    EXPECT_EQ((*block)[0], 0);
    for (std::size_t i = 1; i <= 40; ++i) EXPECT_EQ((*block)[i], i + 2) << size;
    // Queued reading zero shows the link read the whole answer, up to 300 bytes.
    EXPECT_EQ(line.Queued(), 0u) << "the whole queue is read, also beyond the buffer";
  }
  EXPECT_EQ(linkora.PollBytes, (Bytes{0xFF, 0xFF, 0xFF}));
}

TEST_F(PollOverPtyTest, AShortAnswerIsDiscardedBeforeTheNextPoll) {
  linkora.Answers = {Counting(43, 100), Counting(44, 1)};
  EXPECT_FALSE(link.PollSerialPort());
  // The short answer is left queued after the failed poll.
  EXPECT_EQ(line.Queued(), 43u);

  const std::optional<VaruBlock> block = link.PollSerialPort();
  ASSERT_TRUE(block);
  // The next poll must clear those 43 bytes before its wait, so block[1] == 3 and block[40] == 42
  // come from the 44-byte answer alone.
  EXPECT_EQ((*block)[1], 3) << "only the second answer counts";
  EXPECT_EQ((*block)[40], 42);
  EXPECT_EQ(line.Queued(), 0u);
  EXPECT_EQ(linkora.PollBytes, (Bytes{0xFF, 0xFF}));
}

}  // namespace
}  // namespace korva
