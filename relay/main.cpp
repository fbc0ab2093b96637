#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <thread>

#include "relay/command_line.h"
#include "relay/relay_server.h"

namespace {

using namespace korva::relay;

// SIGINT and SIGTERM stop the server; its threads never see them, a thread of its own waits for them.
int Serve(const ServeCommand& command) {
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

  std::filesystem::create_directories(command.Data);
  RelayServer server(RelayOptions{.Data = command.Data});
  const int port = server.Bind(command.Host, command.Port);
  std::cout << "korva-support-relay: listening on http://" << command.Host << ":" << port << "/" << std::endl;

  std::thread waiter([&] {
    int signal = 0;
    sigwait(&stopping, &signal);
    server.Stop();
  });
  server.Run();
  // Wakes the waiter when the server ended for a reason of its own.
  kill(getpid(), SIGTERM);
  waiter.join();
  return 0;
}

int Run(const Command& command) {
  if (const auto* usage = std::get_if<UsageError>(&command)) {
    std::cerr << "korva-support-relay: " << usage->Message << '\n' << kUsage;
    return kExitUsage;
  }
  if (std::holds_alternative<HelpCommand>(command)) {
    std::cout << kUsage;
    return 0;
  }
  if (const auto* add = std::get_if<AddTechnicianCommand>(&command))
    return AddTechnician(*add, std::cin, std::cerr);
  return Serve(std::get<ServeCommand>(command));
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(ParseCommandLine(std::vector<std::string_view>(argv + 1, argv + argc)));
  } catch (const std::exception& e) {
    std::cerr << "korva-support-relay: " << e.what() << '\n';
    return 1;
  }
}
