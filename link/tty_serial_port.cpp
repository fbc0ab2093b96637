#include "link/tty_serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace korva {
namespace {

// Whether the settings were taken goes unchecked, as on the ports the program was first written for.
void SetLine(int descriptor) {
  termios settings{};
  tcgetattr(descriptor, &settings);
  // A TTY cooks its input by default, which would mangle the binary answer. The line carries binary
  // frames, so software flow control is off both ways: 0x11 and 0x13 are data. Hardware flow control
  // and the special characters stay as found.
  cfmakeraw(&settings);
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  cfsetspeed(&settings, B115200);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
  tcsetattr(descriptor, TCSANOW, &settings);
}

}  // namespace

TtySerialPort::~TtySerialPort() { close(descriptor_); }

std::size_t TtySerialPort::BytesWaiting() {
  int waiting = 0;
  return ioctl(descriptor_, FIONREAD, &waiting) == 0 ? static_cast<std::size_t>(waiting) : 0;
}

void TtySerialPort::DiscardInput() { tcflush(descriptor_, TCIFLUSH); }

bool TtySerialPort::Read(std::span<std::uint8_t> into) {
  const ssize_t count = read(descriptor_, into.data(), into.size());
  return count >= 0 && static_cast<std::size_t>(count) == into.size();
}

bool TtySerialPort::Write(std::uint8_t byte, std::chrono::milliseconds timeLimit) {
  pollfd writable{.fd = descriptor_, .events = POLLOUT, .revents = 0};
  if (poll(&writable, 1, static_cast<int>(timeLimit.count())) != 1 || (writable.revents & POLLOUT) == 0) {
    return false;
  }
  return write(descriptor_, &byte, 1) == 1;
}

SerialOpenOutcome TtySerialPortOpener::Open(const std::string& path) {
  // The open itself may block while the Bluetooth link comes up; after it, nothing may block.
  const int descriptor = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    const int error = errno;
    return {.Port = nullptr, .ErrorCode = error, .ErrorText = std::generic_category().message(error)};
  }
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
  SetLine(descriptor);
  return {.Port = std::make_unique<TtySerialPort>(descriptor), .ErrorCode = 0, .ErrorText = {}};
}

}  // namespace korva
