#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korva::relay {

inline constexpr int kExitUsage = 2;

struct ServeCommand {
  std::filesystem::path Data;
  std::string Host = "127.0.0.1";
  int Port = 8080;  // 0: any free port, told on standard output
};

struct AddTechnicianCommand {
  std::string Name;
  std::filesystem::path Data;
};

struct HelpCommand {};

struct UsageError {
  std::string Message;
};

using Command = std::variant<ServeCommand, AddTechnicianCommand, HelpCommand, UsageError>;

// The arguments after the program's name. Options take their value as the next argument or after "=".
Command ParseCommandLine(const std::vector<std::string_view>& arguments);

extern const char* const kUsage;

// Hashes the password (one line of `in`) and adds the technician to DIR/relay.db: 0, or 1 with the
// reason on `err` for an empty password or a name already taken.
int AddTechnician(const AddTechnicianCommand& command, std::istream& in, std::ostream& err);

}  // namespace korva::relay
