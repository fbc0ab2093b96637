/*
 * Turns the program's arguments into one of the Command alternatives and carries out
 * add-technician. ParseCommandLine picks the subcommand, and Sort splits the remaining arguments
 * into known options and plain words. Each subcommand parser then checks what it needs and returns
 * a UsageError with the reason at the first problem. AddTechnician reads the password, hashes it
 * and stores the technician through Store.
 */
#include "relay/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <istream>
#include <map>
#include <ostream>
#include <span>

#include "relay/passwords.h"
#include "relay/store.h"

namespace korva::relay {

const char* const kUsage =
    "usage: korva-support-relay serve --data DIR [--listen ADDRESS:PORT]\n"
    "       korva-support-relay add-technician NAME --data DIR   (the password is read from standard input)\n"
    "       korva-support-relay --help\n"
    "serve listens on 127.0.0.1:8080 unless told otherwise; the data live in DIR/relay.db.\n";

namespace {

// A command's arguments sorted into options ("--name value" or "--name=value") and plain words.
struct Arguments {
  std::map<std::string_view, std::string_view> Options;
  std::vector<std::string_view> Words;
  std::string Error;
};

// Stops at the first error. An option's value is the text after "=", or else the next argument,
// even when that starts with "-": "--data --listen" gives --data the value "--listen". A repeated
// option keeps its last value. Any argument starting with "-", even "-" alone, must be a known
// option name.
Arguments Sort(std::span<const std::string_view> arguments, std::initializer_list<std::string_view> known) {
  Arguments sorted;
  for (std::size_t i = 0; i < arguments.size() && sorted.Error.empty(); ++i) {
    const std::string_view argument = arguments[i];
    if (!argument.starts_with('-')) {
      sorted.Words.push_back(argument);
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    if (std::find(known.begin(), known.end(), name) == known.end())
      sorted.Error = "unknown argument: " + std::string(argument);
    else if (equals != std::string_view::npos)
      sorted.Options[name] = argument.substr(equals + 1);
    else if (i + 1 < arguments.size())
      sorted.Options[name] = arguments[++i];
    else
      sorted.Error = std::string(name) + " needs a value";
  }
  return sorted;
}

bool ParseListen(std::string_view text, ServeCommand& command) {
  // The last colon splits host from port, so "::1:8080" gives host "::1" and port 8080. A text
  // with no colon, or one that starts with the colon, is refused.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view port = text.substr(colon + 1);
  int value = -1;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The whole port must be a decimal number from 0 to 65535, so "80x" and "-1" both fail. Nothing
  // is written to the command unless all of it parses.
  if (error != std::errc() || end != port.data() + port.size() || value < 0 || value > 65535) return false;
  command.Host = std::string(text.substr(0, colon));
  command.Port = value;
  return true;
}

bool ValidName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  // isalnum is given an unsigned char because passing it a negative char other than EOF is
  // undefined behaviour.
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-' && c != '@')
      return false;
  return true;
}

Command ParseServe(std::span<const std::string_view> arguments) {
  const Arguments sorted = Sort(arguments, {"--data", "--listen"});
  if (!sorted.Error.empty()) return UsageError{sorted.Error};
  if (!sorted.Words.empty()) return UsageError{"unknown argument: " + std::string(sorted.Words.front())};
  ServeCommand command;
  // --listen is optional; without it the command keeps the host and port defaults of ServeCommand.
  if (const auto listen = sorted.Options.find("--listen");
      listen != sorted.Options.end() && !ParseListen(listen->second, command))
    return UsageError{"--listen wants ADDRESS:PORT, not " + std::string(listen->second)};
  const auto data = sorted.Options.find("--data");
  // Refuses both a missing --data and an empty one, as given by "--data=".
  if (data == sorted.Options.end() || data->second.empty()) return UsageError{"serve needs --data DIR"};
  command.Data = data->second;
  return command;
}

Command ParseAddTechnician(std::span<const std::string_view> arguments) {
  const Arguments sorted = Sort(arguments, {"--data"});
  if (!sorted.Error.empty()) return UsageError{sorted.Error};
  // Exactly one plain word, the name, is accepted.
  if (sorted.Words.empty()) return UsageError{"add-technician needs a NAME"};
  if (sorted.Words.size() > 1) return UsageError{"unknown argument: " + std::string(sorted.Words[1])};
  const std::string name(sorted.Words.front());
  if (!ValidName(name))
    return UsageError{"a technician's name is 1 to 64 letters, digits and . _ - @, not " + name};
  const auto data = sorted.Options.find("--data");
  if (data == sorted.Options.end() || data->second.empty())
    return UsageError{"add-technician needs --data DIR"};
  return AddTechnicianCommand{name, std::filesystem::path(data->second)};
}

}  // namespace

Command ParseCommandLine(const std::vector<std::string_view>& arguments) {
  if (arguments.empty()) return UsageError{"no command given"};
  // "--help" or "-h" anywhere wins over every other check, even as an option's value or after an
  // unknown command.
  for (const std::string_view argument : arguments)
    if (argument == "--help" || argument == "-h") return HelpCommand{};
  const std::string_view command = arguments.front();
  const auto rest = std::span(arguments).subspan(1);
  if (command == "serve") return ParseServe(rest);
  if (command == "add-technician") return ParseAddTechnician(rest);
  return UsageError{"unknown command: " + std::string(command)};
}

int AddTechnician(const AddTechnicianCommand& command, std::istream& in, std::ostream& err) {
  std::string password;
  // Only the first line is read. A CRLF line end leaves a "\r", which is dropped so it is not
  // hashed into the password. End of input reads as an empty password and is refused.
  std::getline(in, password);
  if (password.ends_with('\r')) password.pop_back();
  if (password.empty()) {
    err << "korva-support-relay: refusing an empty password (give it as one line on standard input)\n";
    return 1;
  }
  // The data directory is created first so that Store can open its database file inside it.
  std::filesystem::create_directories(command.Data);
  Store store(command.Data);
  // A false result from Store is reported as the name being taken.
  if (!store.AddTechnician(command.Name, HashPassword(password, PasswordCost::Interactive()))) {
    err << "korva-support-relay: a technician named " << command.Name << " exists already\n";
    return 1;
  }
  return 0;
}

}  // namespace korva::relay
