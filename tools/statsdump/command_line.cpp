#include "command_line.h"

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

bool ParseMode(const NativeString& text, std::int32_t& mode) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::size_t first_digit = negative ? 1 : 0;
  if (text.size() == first_digit) {
    return false;
  }
  // Accumulated as a magnitude; the negative range reaches one further.
  const std::int64_t limit = negative ? std::int64_t{INT32_MAX} + 1 : INT32_MAX;
  std::int64_t magnitude = 0;
  for (std::size_t i = first_digit; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return false;
    }
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) {
      return false;
    }
  }
  mode = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

}  // namespace

bool ParseCommandLine(const std::vector<NativeString>& arguments, CommandLine& command_line) {
  bool have_library = false;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const NativeString& argument = arguments[i];
    const bool is_option = !options_ended && !argument.empty() && argument[0] == '-';
    if (!is_option) {
      if (have_library) {
        return false;
      }
      command_line.library = argument;
      have_library = true;
    } else if (Equals(argument, "--")) {
      options_ended = true;
    } else if (Equals(argument, "--explain")) {
      command_line.explain = true;
    } else if (Equals(argument, "--json")) {
      command_line.json = true;
    } else if (Equals(argument, "--mode")) {
      if (++i == arguments.size() || !ParseMode(arguments[i], command_line.mode)) {
        return false;
      }
    } else {
      return false;
    }
  }
  if (command_line.explain) {
    return !have_library;
  }
  return have_library && !command_line.library.empty();
}

}  // namespace statsdump
