#include "relay/command_line.h"

#include <cctype>
#include <charconv>
#include <istream>
#include <optional>
#include <ostream>

#include "relay/passwords.h"
#include "relay/store.h"

namespace korva::relay {

const char* const kUsage =
    "usage: korva-support-relay serve --data DIR [--listen ADDRESS:PORT]\n"
    "       korva-support-relay add-technician NAME --data DIR   (the password is read from standard input)\n"
    "       korva-support-relay --help\n"
    "serve listens on 127.0.0.1:8080 unless told otherwise; the data live in DIR/relay.db.\n";

namespace {

// Options and plain arguments, read one at a time.
class ArgumentReader {
 public:
  explicit ArgumentReader(const std::vector<std::string_view>& arguments) : arguments_(arguments) {}

  bool Done() const { return next_ >= arguments_.size(); }
  std::string_view Peek() const { return arguments_[next_]; }
  std::string_view Take() { return arguments_[next_++]; }

  // The value of option `name` ("--data DIR" or "--data=DIR") when it is the next argument.
  std::optional<std::string_view> Option(std::string_view name, std::string& error) {
    const std::string_view argument = Peek();
    if (!argument.starts_with(name)) return std::nullopt;
    const std::string_view rest = argument.substr(name.size());
    if (rest.starts_with('=')) {
      ++next_;
      return rest.substr(1);
    }
    if (!rest.empty()) return std::nullopt;
    ++next_;
    if (Done()) {
      error = std::string(name) + " needs a value";
      return std::nullopt;
    }
    return Take();
  }

 private:
  const std::vector<std::string_view>& arguments_;
  std::size_t next_ = 0;
};

bool ParseListen(std::string_view text, ServeCommand& command) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view port = text.substr(colon + 1);
  int value = -1;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  if (error != std::errc() || end != port.data() + port.size() || value < 0 || value > 65535) return false;
  command.Host = std::string(text.substr(0, colon));
  command.Port = value;
  return true;
}

bool ValidName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.starts_with('-')) return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-' && c != '@')
      return false;
  return true;
}

// Hands each argument to `handle`, which returns false for one it does not know; an option without
// its value is known but sets `error`. False, with `error` set, for either.
template <typename Handle>
bool ReadOptions(ArgumentReader& reader, std::string& error, Handle&& handle) {
  while (!reader.Done() && error.empty()) {
    if (!handle(reader)) {
      error = "unknown argument: " + std::string(reader.Peek());
      return false;
    }
  }
  return error.empty();
}

Command ParseServe(ArgumentReader& reader) {
  ServeCommand command;
  std::string error;
  const bool read = ReadOptions(reader, error, [&](ArgumentReader& r) {
    if (const auto data = r.Option("--data", error)) {
      command.Data = *data;
      return true;
    }
    if (const auto listen = r.Option("--listen", error)) {
      if (!ParseListen(*listen, command)) error = "--listen wants ADDRESS:PORT, not " + std::string(*listen);
      return true;
    }
    return !error.empty();
  });
  if (!read) return UsageError{error};
  if (command.Data.empty()) return UsageError{"serve needs --data DIR"};
  return command;
}

Command ParseAddTechnician(ArgumentReader& reader) {
  AddTechnicianCommand command;
  std::string error;
  const bool read = ReadOptions(reader, error, [&](ArgumentReader& r) {
    if (const auto data = r.Option("--data", error)) {
      command.Data = *data;
      return true;
    }
    if (!error.empty() || !command.Name.empty() || r.Peek().starts_with('-')) return !error.empty();
    command.Name = r.Take();
    return true;
  });
  if (!read) return UsageError{error};
  if (command.Name.empty()) return UsageError{"add-technician needs a NAME"};
  if (!ValidName(command.Name))
    return UsageError{"a technician's name is 1 to 64 letters, digits and . _ - @, not " + command.Name};
  if (command.Data.empty()) return UsageError{"add-technician needs --data DIR"};
  return command;
}

}  // namespace

Command ParseCommandLine(const std::vector<std::string_view>& arguments) {
  ArgumentReader reader(arguments);
  if (reader.Done()) return UsageError{"no command given"};
  const std::string_view command = reader.Take();
  if (command == "--help" || command == "-h" || command == "help") return HelpCommand{};
  for (const std::string_view argument : arguments)
    if (argument == "--help") return HelpCommand{};
  if (command == "serve") return ParseServe(reader);
  if (command == "add-technician") return ParseAddTechnician(reader);
  return UsageError{"unknown command: " + std::string(command)};
}

int AddTechnician(const AddTechnicianCommand& command, std::istream& in, std::ostream& err) {
  std::string password;
  std::getline(in, password);
  if (password.ends_with('\r')) password.pop_back();
  if (password.empty()) {
    err << "korva-support-relay: refusing an empty password (give it as one line on standard input)\n";
    return 1;
  }
  std::filesystem::create_directories(command.Data);
  Store store(command.Data);
  if (!store.AddTechnician(command.Name, HashPassword(password, PasswordCost::Interactive()))) {
    err << "korva-support-relay: a technician named " << command.Name << " exists already\n";
    return 1;
  }
  return 0;
}

}  // namespace korva::relay
