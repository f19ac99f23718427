#include "command_line.h"

#include <cstdio>

namespace statsdump {
namespace {

bool Equals(const NativeString& argument, const char* ascii) {
  std::size_t i = 0;
  for (; ascii[i] != '\0'; ++i) {
    if (i == argument.size() || argument[i] != static_cast<NativeChar>(ascii[i])) {
      return false;
    }
  }
  return i == argument.size();
}

enum class ModeText { kNumber, kNotANumber, kOutOfRange };

ModeText ParseMode(const NativeString& text, std::int32_t& mode) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::size_t first_digit = negative ? 1 : 0;
  if (text.size() == first_digit) {
    return ModeText::kNotANumber;
  }
  // Accumulated as a magnitude; the negative range reaches one further.
  const std::int64_t limit = negative ? std::int64_t{INT32_MAX} + 1 : INT32_MAX;
  std::int64_t magnitude = 0;
  bool in_range = true;
  for (std::size_t i = first_digit; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return ModeText::kNotANumber;
    }
    if (in_range) {
      magnitude = magnitude * 10 + (text[i] - '0');
      in_range = magnitude <= limit;
    }
  }
  if (!in_range) {
    return ModeText::kOutOfRange;
  }
  mode = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return ModeText::kNumber;
}

bool SetMode(const NativeString& text, CommandLine& command_line, std::string& problem) {
  switch (ParseMode(text, command_line.mode)) {
    case ModeText::kNumber:
      return true;
    case ModeText::kNotANumber:
      problem = "--mode needs a number, got " + Quoted(text);
      return false;
    case ModeText::kOutOfRange:
      problem = "--mode needs a number from -2147483648 to 2147483647, got " + Quoted(text);
      return false;
  }
  return false;
}

}  // namespace

std::string Quoted(const NativeString& text) {
  std::string quoted = "'";
  for (const char c : NativeToUtf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

bool ParseCommandLine(const std::vector<NativeString>& arguments, CommandLine& command_line,
                      std::string& problem) {
  bool have_library = false;
  bool mode_given = false;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const NativeString& argument = arguments[i];
    if (options_ended || argument.empty() || argument[0] != '-') {
      if (have_library) {
        problem =
            "more than one LIBRARY: " + Quoted(command_line.library) + " and " + Quoted(argument);
        return false;
      }
      command_line.library = argument;
      have_library = true;
      continue;
    }
    if (Equals(argument, "--")) {
      options_ended = true;
      continue;
    }
    if (Equals(argument, "-h")) {
      command_line.action = Action::kHelp;
      return true;
    }
    // "--name=value" is "--name" with an attached value.
    const std::size_t equals = argument.find('=');
    const bool attached = argument.size() > 2 && argument[1] == '-' && equals != NativeString::npos;
    const NativeString name = attached ? argument.substr(0, equals) : argument;
    const NativeString value = attached ? argument.substr(equals + 1) : NativeString();
    if (Equals(name, "--mode")) {
      if (!attached && i + 1 == arguments.size()) {
        problem = "--mode needs a number";
        return false;
      }
      if (!SetMode(attached ? value : arguments[++i], command_line, problem)) {
        return false;
      }
      mode_given = true;
      continue;
    }
    const bool is_flag = Equals(name, "--json") || Equals(name, "--explain") ||
                         Equals(name, "--help") || Equals(name, "--version");
    if (!is_flag) {
      problem = "unknown option " + Quoted(argument);
      return false;
    }
    if (attached) {
      problem = NativeToUtf8(name) + " takes no value, got " + Quoted(value);
      return false;
    }
    if (Equals(name, "--help") || Equals(name, "--version")) {
      command_line.action = Equals(name, "--help") ? Action::kHelp : Action::kVersion;
      return true;
    }
    if (Equals(name, "--json")) {
      command_line.json = true;
    } else if (Equals(name, "--explain")) {
      command_line.action = Action::kExplain;
    }
  }
  if (command_line.action == Action::kExplain) {
    // The explanation runs statsdump's own collector, never a library's.
    if (have_library) {
      problem = "--explain takes no LIBRARY, got " + Quoted(command_line.library);
      return false;
    }
    if (mode_given) {
      problem = "--explain takes no --mode: it explains mode 1";
      return false;
    }
    return true;
  }
  if (!have_library) {
    problem = "no LIBRARY given";
    return false;
  }
  if (command_line.library.empty()) {
    problem = "the LIBRARY name is empty";
    return false;
  }
  return true;
}

}  // namespace statsdump
