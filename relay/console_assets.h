#pragma once

#include <string_view>

namespace korva::relay {

// The technician console: one page, its script and its style sheet, built into the binary.
extern const std::string_view kConsolePage;
extern const std::string_view kConsoleScript;
extern const std::string_view kConsoleStyle;

}  // namespace korva::relay
