#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <numeric>
#include <thread>
#include <vector>

#include "link/tty_serial_port.h"

namespace korva {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr int kPatienceMs = 2000;
// How long a port stays quiet before no more bytes are taken to be coming.
constexpr milliseconds kQuietTime{250};

// The simulator as a separate process, ended by SIGTERM unless the test ends it otherwise.
class LinkoraSim {
 public:
  explicit LinkoraSim(const QStringList& arguments) {
    process_.start(KORVA_LINKORA_SIM, arguments);
    process_.waitForStarted(kPatienceMs);
  }
  ~LinkoraSim() { EndWith(SIGTERM); }
  LinkoraSim(const LinkoraSim&) = delete;
  LinkoraSim& operator=(const LinkoraSim&) = delete;

  // The first line the simulator prints, or empty when none comes.
  std::string Port() {
    while (!process_.canReadLine() && process_.waitForReadyRead(kPatienceMs)) {
    }
    return process_.readLine().trimmed().toStdString();
  }

  // Whether the simulator ended of its own accord with exit status 0.
  bool EndWith(int signal) {
    if (process_.state() == QProcess::NotRunning) return false;
    kill(static_cast<pid_t>(process_.processId()), signal);
    return process_.waitForFinished(kPatienceMs) && process_.exitStatus() == QProcess::NormalExit &&
           process_.exitCode() == 0;
  }

 private:
  QProcess process_;
};

std::unique_ptr<SerialPort> OpenPort(const std::string& path) {
  SerialOpenOutcome outcome = TtySerialPortOpener{}.Open(path);
  EXPECT_EQ(outcome.ErrorCode, 0) << path << ": " << outcome.ErrorText;
  return std::move(outcome.Port);
}

// Everything that arrives until the port has been quiet for a while, or the patience runs out.
Bytes Collect(SerialPort& port) {
  const auto deadline = steady_clock::now() + milliseconds{kPatienceMs};
  auto quietSince = steady_clock::now();
  Bytes received;
  while (steady_clock::now() - quietSince < kQuietTime && steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds{5});
    Bytes arrived(port.BytesWaiting());
    if (arrived.empty() || !port.Read(arrived)) continue;
    received.insert(received.end(), arrived.begin(), arrived.end());
    quietSince = steady_clock::now();
  }
  return received;
}

Bytes Poll(SerialPort& port) {
  EXPECT_TRUE(port.Write(0xFF, milliseconds{kPatienceMs}));
  return Collect(port);
}

// Presence bits of both regulators in F[0], no settings transfer busy; the frame's sum at the end.
void ExpectTwinAnswer(const Bytes& answer) {
  ASSERT_EQ(answer.size(), 44u);
  EXPECT_EQ(answer[0], 0xFF);
  EXPECT_EQ(answer[1], 0x00);
  EXPECT_EQ(answer[2], 0b0000'0101);
  const int sum = std::accumulate(answer.begin() + 2, answer.begin() + 42, 0);
  EXPECT_EQ(answer[42] << 8 | answer[43], sum);
}

TEST(LinkoraSimTest, AnswersEveryPollByteWithTheFrameOfTheTwinScenario) {
  LinkoraSim sim({});
  const auto port = OpenPort(sim.Port());
  ASSERT_NE(port, nullptr);
  ExpectTwinAnswer(Poll(*port));
  ExpectTwinAnswer(Poll(*port));
}

TEST(LinkoraSimTest, ServesAClientThatClosesAndOpensThePortAgain) {
  LinkoraSim sim({});
  const std::string path = sim.Port();
  for (int client = 0; client < 3; ++client) {
    {
      const auto port = OpenPort(path);
      ASSERT_NE(port, nullptr);
      ExpectTwinAnswer(Poll(*port));
    }
    // Long enough for the simulator to find the line without a client.
    std::this_thread::sleep_for(milliseconds{100});
  }
}

TEST(LinkoraSimTest, InjectedFaultsShapeTheAnswer) {
  const std::pair<QString, std::size_t> cases[] = {{"--silent", 0}, {"--short", 43}, {"--garbage", 44}};
  for (const auto& [fault, size] : cases) {
    LinkoraSim sim({fault});
    const auto port = OpenPort(sim.Port());
    ASSERT_NE(port, nullptr);
    const Bytes answer = Poll(*port);
    EXPECT_EQ(answer.size(), size) << fault.toStdString();
    if (fault == "--garbage") {
      EXPECT_NE(Bytes(answer.begin(), answer.begin() + 2), (Bytes{0xFF, 0x00})) << "noise, not a frame";
    }
  }
}

TEST(LinkoraSimTest, OfferedThroughALinkThatGoesWithTheSimulator) {
  for (const int signal : {SIGTERM, SIGINT}) {
    const QTemporaryDir directory;
    const std::filesystem::path link = directory.filePath("rfcomm0").toStdString();
    LinkoraSim sim({"--scenario", "single-vsx", "--link", QString::fromStdString(link.string())});
    const std::string port = sim.Port();
    ASSERT_EQ(std::filesystem::read_symlink(link).string(), port);
    {
      const auto linked = OpenPort(link);
      ASSERT_NE(linked, nullptr);
      const Bytes answer = Poll(*linked);
      ASSERT_EQ(answer.size(), 44u);
      EXPECT_EQ(answer[2], 0b0000'0001) << "one regulator";
    }
    EXPECT_TRUE(sim.EndWith(signal)) << signal;
    EXPECT_FALSE(std::filesystem::is_symlink(link));
  }
}

TEST(LinkoraSimTest, RefusesAScenarioWithoutABluetoothSide) {
  for (const char* scenario : {"no-such-scenario", "legacy-ktr"}) {
    QProcess sim;
    sim.start(KORVA_LINKORA_SIM, {"--scenario", scenario});
    ASSERT_TRUE(sim.waitForFinished(kPatienceMs));
    EXPECT_EQ(sim.exitCode(), 1) << scenario;
    EXPECT_TRUE(sim.readAllStandardOutput().isEmpty());
  }
}

}  // namespace
}  // namespace korva
