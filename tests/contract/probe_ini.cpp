// The INI command: one read of a key, as the collector makes it (default "",
// a buffer of 520 units), with guard units after the buffer's text so that
// any unit written beyond the terminator shows.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "probe_commands.h"
#include "probe_text.h"

namespace probe {
namespace {

namespace platform = installstats::platform;

constexpr std::uint32_t kCollectorBufferUnits = 520;
constexpr char16_t kGuard = 0xA5A5;

std::string UnitsToHex(const char16_t* units, std::size_t count) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < count; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(units[i] & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(units[i] >> 8));
  }
  return ToHex(bytes.data(), bytes.size());
}

}  // namespace

bool RunIniCommand(const std::vector<std::string>& fields, std::string* result) {
  if (fields.size() != 4) {
    return false;
  }
  std::u16string path = Utf8ToUtf16(fields[1]);
  std::u16string section = Utf8ToUtf16(fields[2]);
  std::u16string key = Utf8ToUtf16(fields[3]);
  std::vector<char16_t> buffer(kCollectorBufferUnits, kGuard);
  std::uint32_t count = platform::ReadProfileString(
      section.c_str(), key.c_str(), u"", buffer.data(), kCollectorBufferUnits, path.c_str());
  std::size_t shown = count < kCollectorBufferUnits ? count + 1 : kCollectorBufferUnits;
  std::size_t touched = buffer.size();
  while (touched > shown && buffer[touched - 1] == kGuard) {
    --touched;
  }
  *result = "count=" + std::to_string(count) + " text=" + UnitsToHex(buffer.data(), shown) +
            " extra=" + UnitsToHex(buffer.data() + shown, touched - shown);
  return true;
}

}  // namespace probe
