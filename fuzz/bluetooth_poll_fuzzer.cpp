// The acquisition cycle on a Linkora Varu over its Bluetooth serial port, whose every byte comes from
// the fuzz input: answers of any length, stale bytes, failing reads and writes, a port that vanishes
// and opens again, a BlueZ that does not answer, and the user interface acting while a poll waits.
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "acquisition/acquisition_cycle.h"
#include "acquisition/linkora_session.h"
#include "fuzz/poll_fuzzing.h"
#include "tests/testkit/bluetooth_fakes.h"
#include "tests/testkit/scripted_hid.h"

namespace {

using korva::LinkKind;
using std::chrono::milliseconds;

// The scripted opener answers at once; a limit no loaded machine reaches keeps an open from being
// abandoned, which would leave its worker on the line while the next input runs.
constexpr milliseconds kOpenTimeLimit{60'000};

// A poll byte the port does not take holds the clock for the write's time limit, then comes the wait
// for the answer. Finding the port takes no time on the clock: the open waits in real time.
constexpr korva::fuzzing::TimeLimits kLimits{
    .Discovery = milliseconds{0},
    .Poll = korva::kSerialWriteTimeLimit + korva::fuzzing::Waited(korva::kSerialAnswerWaitSeconds),
    .Transfer = [](LinkKind, bool) { return milliseconds{0}; }};

// The world and the session's serial link hold the opener; an open's worker holds it while it runs.
constexpr long kOpenerOwners = 2;

enum class Step : std::uint8_t {
  Tick,
  Answer,      // a length, then that many bytes arriving after every poll byte
  LongAnswer,  // the same with a two-byte length
  StaleBytes,  // a length, then that many bytes arriving now, before the next poll
  ReadsFail,   // a byte: odd fails every read from now on, even lets them through
  WritesFail,  // a byte, as for the reads
  OpensFail,   // a byte: odd fails every open from now on, even lets them through
  Vanish,      // the port is gone: reads, writes and opens fail
  Reappear,
  RadiosSilent,  // a byte: odd keeps BlueZ from answering, even lets it answer
  Idle,          // a byte: the program stands idle for that many tenths of a second
  ReadSettings,  // a byte: the regulator
  SupportPoll,
  AtNextWait,  // a byte: the event
  Count,
};

// The setup byte: which radios there are, and whether the paired Linkora Varu has its port bound.
std::vector<korva::BluetoothRadio> RadiosFor(std::uint8_t setup) {
  switch (setup % 8) {
    case 0:
      return {};
    case 1:
      return {korva::BluetoothRadio{}};
    default:
      return {korva::BluetoothRadio{{korva::testkit::kPairedLinkora}}};
  }
}

bool Odd(std::uint8_t byte) { return byte % 2 != 0; }

struct BluetoothWorld {
  explicit BluetoothWorld(std::uint8_t setup) : radios(RadiosFor(setup)) {
    if (setup / 8 % 2 == 0) korva::testkit::BindLinkoraPort(ports);
    line.writeClock = &clock;
  }
  // An open's worker lets go of the opener as the last thing it frees. Waiting for that keeps each
  // input's allocations within the input, so libFuzzer sees no leak to look for.
  ~BluetoothWorld() {
    while (opener.use_count() > kOpenerOwners) std::this_thread::yield();
  }
  BluetoothWorld(const BluetoothWorld&) = delete;
  BluetoothWorld& operator=(const BluetoothWorld&) = delete;

  void FailOpens(bool fail) {
    opener->errorCode = fail ? ENODEV : 0;
    opener->errorText = fail ? "No such device" : "";
  }

  void Run(FuzzInput& script) {
    switch (static_cast<Step>(script.Byte() % static_cast<std::uint8_t>(Step::Count))) {
      case Step::Tick:
        driver.Tick();
        break;
      case Step::Answer:
        line.arrivingOnWait = script.Bytes(script.Byte());
        break;
      case Step::LongAnswer: {
        const std::size_t length = script.Byte() * 256u + script.Byte();
        line.arrivingOnWait = script.Bytes(length);
        break;
      }
      case Step::StaleBytes: {
        const std::vector<std::uint8_t> bytes = script.Bytes(script.Byte());
        line.queue.insert(line.queue.end(), bytes.begin(), bytes.end());
        break;
      }
      case Step::ReadsFail:
        line.readFails = Odd(script.Byte());
        break;
      case Step::WritesFail:
        line.writeFails = Odd(script.Byte());
        break;
      case Step::OpensFail:
        FailOpens(Odd(script.Byte()));
        break;
      case Step::Vanish:
        line.queue.clear();
        line.readFails = line.writeFails = true;
        FailOpens(true);
        break;
      case Step::Reappear:
        line.readFails = line.writeFails = false;
        FailOpens(false);
        break;
      case Step::RadiosSilent:
        radios.answers = !Odd(script.Byte());
        break;
      case Step::Idle:
        driver.Idle(milliseconds{100 * script.Byte()});
        break;
      case Step::ReadSettings:
        driver.Transfer(false, 1 + script.Byte() % 2);
        break;
      case Step::SupportPoll:
        driver.SupportPoll();
        break;
      case Step::AtNextWait:
        driver.AtNextWait(script.Byte());
        break;
      case Step::Count:
        break;
    }
  }

  korva::fuzzing::HookedClock clock;
  korva::testkit::ScriptedHidBackend usb;  // nothing on USB
  korva::testkit::ListedRadios radios;
  korva::testkit::MemoryKeyTree ports;
  korva::testkit::RecordingNotifier messages;
  std::shared_ptr<korva::testkit::ScriptedSerialOpener> opener =
      std::make_shared<korva::testkit::ScriptedSerialOpener>();
  korva::testkit::LineScript& line = *opener->line;
  korva::LinkoraSession session{clock,
                                korva::LinkPlatform{usb, radios, ports, messages, opener, kOpenTimeLimit}};
  korva::AcquisitionCycle cycle{session};
  korva::fuzzing::CycleDriver driver{clock, session, cycle, {LinkKind::None, LinkKind::Bluetooth}, kLimits};
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  korva::fuzzing::MakeApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput script{data, size};
  BluetoothWorld world{script.Byte()};
  while (!script.Empty() && world.driver.TicksLeft()) world.Run(script);
  return 0;
}
