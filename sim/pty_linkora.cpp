#include "sim/pty_linkora.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <numeric>

#include "link/linkora_device.h"
#include "sim/byte_encoding.h"
#include "sim/telemetry_frame_encoder.h"

namespace korva::sim {
namespace {

constexpr Byte kTelemetryReplyKind = 0;
// While no client has the slave open the master reports a hang-up at once; it is looked at again
// after this pause, so the simulator neither spins nor ends.
constexpr int kNoClientPauseMs = 50;

// Readable, or a pipe whose writing end has closed.
bool Stopped(int stopDescriptor, int timeoutMs) {
  pollfd watched{.fd = stopDescriptor, .events = POLLIN, .revents = 0};
  return poll(&watched, 1, timeoutMs) == 1 && (watched.revents & (POLLIN | POLLHUP)) != 0;
}

}  // namespace

BluetoothLinkora::BluetoothLinkora(const Clock& clock, const Scenario& scenario, BluetoothFault fault)
    : clock_(clock), start_(clock.Now()), model_(scenario), fault_(fault) {}

std::vector<std::uint8_t> BluetoothLinkora::Answer(std::span<const std::uint8_t> received) {
  std::vector<std::uint8_t> answers;
  if (fault_ == BluetoothFault::Silent) return answers;
  model_.AdvanceTo(clock_.Now() - start_);
  for (const std::uint8_t byte : received) {
    if (byte == kSerialPollByte) AppendAnswer(answers);
  }
  return answers;
}

void BluetoothLinkora::AppendAnswer(std::vector<std::uint8_t>& answers) {
  if (fault_ == BluetoothFault::Garbage) {
    std::generate_n(std::back_inserter(answers), kBluetoothAnswerSize,
                    [this] { return static_cast<Byte>(noise_()); });
    return;
  }
  const FrameBytes frame = EncodeTelemetryFrame(model_.State());
  const BytePair sum = BigEndian(std::accumulate(frame.begin(), frame.end(), 0));
  const std::array<Byte, 2> lead{kSerialPollByte, kTelemetryReplyKind};
  answers.insert(answers.end(), lead.begin(), lead.end());
  answers.insert(answers.end(), frame.begin(), frame.end());
  answers.insert(answers.end(), sum.begin(), fault_ == BluetoothFault::Short ? sum.end() - 1 : sum.end());
}

PtyLinkora::PtyLinkora() : master_(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
  if (!Opened()) return;
  grantpt(master_);
  unlockpt(master_);
  // Settings made through the master are the slave's: raw from the start, so that nothing is echoed
  // back before a client has set the line itself.
  termios settings{};
  tcgetattr(master_, &settings);
  cfmakeraw(&settings);
  tcsetattr(master_, TCSANOW, &settings);
}

PtyLinkora::~PtyLinkora() {
  if (Opened()) close(master_);
}

std::string PtyLinkora::SlavePath() const {
  std::array<char, 64> path{};
  return ptsname_r(master_, path.data(), path.size()) == 0 ? path.data() : "";
}

void PtyLinkora::Serve(BluetoothLinkora& linkora, int stopDescriptor) {
  for (Traffic traffic = Await(stopDescriptor); traffic != Traffic::Stop; traffic = Await(stopDescriptor)) {
    const bool served = traffic == Traffic::Bytes && Relay(linkora);
    if (!served && Stopped(stopDescriptor, kNoClientPauseMs)) return;
  }
}

PtyLinkora::Traffic PtyLinkora::Await(int stopDescriptor) const {
  std::array<pollfd, 2> watched{pollfd{.fd = master_, .events = POLLIN, .revents = 0},
                                pollfd{.fd = stopDescriptor, .events = POLLIN, .revents = 0}};
  poll(watched.data(), watched.size(), -1);
  if ((watched[1].revents & (POLLIN | POLLHUP)) != 0) return Traffic::Stop;
  return (watched[0].revents & POLLIN) != 0 ? Traffic::Bytes : Traffic::NoClient;
}

// A client that does not read loses answers once the line is full: the master never blocks.
bool PtyLinkora::Relay(BluetoothLinkora& linkora) {
  std::array<std::uint8_t, 256> received{};
  const ssize_t count = read(master_, received.data(), received.size());
  if (count <= 0) return false;
  const std::vector<std::uint8_t> answer =
      linkora.Answer(std::span(received).first(static_cast<std::size_t>(count)));
  return answer.empty() || write(master_, answer.data(), answer.size()) >= 0;
}

}  // namespace korva::sim
