/*
 * Holds the support window's remote support conversation on the terminal. It first waits for a
 * Linkora link. Then typed lines go to the support technician as chat, and the technician's chat
 * lines are printed. This lasts until input closes, a termination signal arrives or the
 * conversation ends by itself; in that last case the reason picks the exit status. A settings
 * write the technician asks for goes through TerminalConsent, which lists the changes and takes
 * the answer from the command line or from a typed line.
 */
#include <QCoreApplication>
#include <QEventLoop>
#include <cstdio>

#include "cli/commands.h"
#include "cli/linkora_connection.h"
#include "cli/stderr_notifier.h"
#include "cli/terminal_lines.h"
#include "platform/system_clock.h"
#include "platform/termination_signals.h"
#include "runtime/runtime.h"
#include "support/support_address.h"
#include "support/support_conversation.h"

namespace korva {
namespace {

// Flushes after each line so chat and prompts show at once, even when standard output is a pipe.
void PrintLine(const std::string& line) {
  std::puts(line.c_str());
  std::fflush(stdout);
}

// The boat owner's say over a remote settings write, asked on the terminal unless the command line
// has already given it.
class TerminalConsent final : public SettingsWriteConsent {
 public:
  TerminalConsent(std::optional<bool> given, TerminalLines& terminal) : given_(given), terminal_(terminal) {}

  // The changes are listed before the decision in every case, so the terminal shows what
  // --allow-writes let through.
  bool AllowSettingsWrite(int regulator, const std::vector<SettingsChange>& changes) override {
    PrintLine("The support technician wants to write new settings into regulator #" +
              std::to_string(regulator) + ":");
    if (changes.empty()) PrintLine("  no setting would change");
    for (const SettingsChange& change : changes)
      PrintLine("  " + change.Name + ": " + change.Before + " -> " + change.After);
    if (given_) {
      PrintLine(*given_ ? "Allowed by --allow-writes." : "Declined by --deny-writes.");
      return *given_;
    }
    std::fputs("Allow the regulator's settings to be changed? [y/N] ", stdout);
    std::fflush(stdout);
    // NextLine keeps the event loop running, so chat and timers go on while the question waits.
    // The answer line is taken here and is not sent as chat.
    const std::optional<std::string> answer = terminal_.NextLine();
    // Only "y", "Y" and "yes" allow the write. Any other answer, an empty line or closed input
    // declines it.
    return answer && (*answer == "y" || *answer == "Y" || *answer == "yes");
  }

 private:
  std::optional<bool> given_;
  TerminalLines& terminal_;
};

// Turns the reason the conversation ended into the exit status. A user who closed the conversation
// gets 0.
int ExitStatus(SupportEndReason reason) {
  switch (reason) {
    case SupportEndReason::TechSupportUnavailable:
      return kExitTechSupportUnavailable;
    case SupportEndReason::NoLinkoraConnected:
      return kExitNoLinkoraConnected;
    case SupportEndReason::SupportServerUnreachable:
      return kExitSupportServerUnreachable;
    case SupportEndReason::UserClosed:
      break;
  }
  return 0;
}

}  // namespace

// The conversation of the support window, on the terminal: the same timers, rules and ends.
int RunSupportCommand(const CliCommand& command) {
  SystemClock clock;
  StderrNotifier notifier;
  Runtime run(clock, command.demoScenario, notifier);
  StderrNotifier endMessages;
  // Without a Linkora the conversation never starts, and the command ends with its own status.
  if (!AwaitLinkora(run.Session, clock)) {
    endMessages.ShowError(kNoLinkoraConnectedMessage);
    return kExitNoLinkoraConnected;
  }
  TerminalLines terminal;
  TerminalConsent consent(command.allowWrites, terminal);
  SupportExchange exchange(clock, SupportUrl());
  SupportConversationState state;
  SupportConversation conversation(run.Cycle, run.Session, exchange, state, consent);
  TerminationSignals termination;

  QEventLoop loop;
  QObject::connect(&conversation, &SupportConversation::ChatLineAdded,
                   [](const QString& line) { PrintLine(line.toStdString()); });
  QObject::connect(&terminal, &TerminalLines::LineTyped,
                   [&conversation](const std::string& line) { conversation.SendChatLine(line); });
  QObject::connect(&terminal, &TerminalLines::InputClosed, &loop, [&loop] { loop.exit(0); });
  QObject::connect(&termination, &TerminationSignals::Received, &loop, [&loop] { loop.exit(0); });
  QObject::connect(&conversation, &SupportConversation::Ended, &loop, [&](SupportEndReason reason) {
    endMessages.ShowError(SupportEndMessage(reason));
    loop.exit(ExitStatus(reason));
  });
  conversation.Start();
  // If input has already closed there is nothing to wait for, so the loop is skipped and the
  // status is 0.
  const int status = terminal.Closed() ? 0 : loop.exec();
  // The conversation stops before the session closes, so it no longer drives the link when the
  // link goes away.
  conversation.Stop();
  run.Session.Close();
  return status;
}

}  // namespace korva
