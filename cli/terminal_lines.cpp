/*
 * Turns standard input into lines without blocking. Each readable chunk is added to a buffer and
 * split at newlines. A line goes to a waiting NextLine if there is one; otherwise it is emitted as
 * typed chat. End of input or a read error closes the input for good.
 */
#include "cli/terminal_lines.h"

#include <unistd.h>

#include <QEventLoop>
#include <array>

namespace korva {

TerminalLines::TerminalLines() : notifier_(STDIN_FILENO, QSocketNotifier::Read) {
  connect(&notifier_, &QSocketNotifier::activated, this, &TerminalLines::ReadAvailable);
}

void TerminalLines::ReadAvailable() {
  std::array<char, 4096> chunk{};
  const ssize_t count = ::read(STDIN_FILENO, chunk.data(), chunk.size());
  // Zero means end of file and a negative count a read error. Both close the input and disable the
  // notifier so it stops firing.
  if (count <= 0) {
    notifier_.setEnabled(false);
    closed_ = true;
  } else {
    buffer_.append(chunk.data(), static_cast<std::size_t>(count));
  }
  // Text after the last newline stays in the buffer: only whole lines are delivered.
  Deliver();
}

// A line that someone waits for goes to them; the others are typed chat.
void TerminalLines::Deliver() {
  for (std::size_t end; (end = buffer_.find('\n')) != std::string::npos;) {
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    // Drops the carriage return of a CRLF line ending.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only the first line after NextLine begins goes to it. Later lines in the same chunk become
    // chat.
    if (awaited_ && !awaitedLine_) {
      awaitedLine_ = std::move(line);
    } else {
      emit LineTyped(line);
    }
  }
  if (closed_) emit InputClosed();
}

std::optional<std::string> TerminalLines::NextLine() {
  awaited_ = true;
  awaitedLine_.reset();
  QEventLoop wait;
  const auto quitWhenDone = [&wait, this] {
    if (awaitedLine_ || closed_) wait.quit();
  };
  const QMetaObject::Connection typed =
      connect(&notifier_, &QSocketNotifier::activated, &wait, quitWhenDone, Qt::QueuedConnection);
  // Input that is already closed returns at once, with no line.
  if (!closed_) wait.exec();
  disconnect(typed);
  awaited_ = false;
  // Clears the stored line so the next NextLine starts empty.
  return std::exchange(awaitedLine_, std::nullopt);
}

}  // namespace korva
