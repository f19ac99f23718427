// The registry commands: the key opened, one value queried and the key closed,
// as the collector does it, with the buffer surrounded by guard bytes so that
// any byte the query writes outside the data shows.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "probe_commands.h"
#include "probe_text.h"

namespace probe {
namespace {

namespace platform = installstats::platform;

constexpr std::uint32_t kCollectorBufferBytes = 1040;
constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kGuardBytes = 64;
constexpr std::uint32_t kLargestBuffer = 1u << 20;

// The bytes from first up to the last one that is not the guard.
std::string Touched(const std::vector<std::uint8_t>& buffer, std::size_t first) {
  std::size_t end = buffer.size();
  while (end > first && buffer[end - 1] == kGuard) {
    --end;
  }
  return end > first ? ToHex(buffer.data() + first, end - first) : std::string();
}

std::string Query(const std::u16string& key_name, const std::u16string& value_name,
                  std::uint32_t buffer_bytes) {
  platform::RegistryKey key = nullptr;
  platform::Status open_status = platform::OpenMachineKey(key_name.c_str(), &key);
  std::string result = "open=" + std::to_string(open_status);
  if (open_status != platform::kSuccess) {
    return result;
  }
  std::vector<std::uint8_t> buffer(buffer_bytes + kGuardBytes, kGuard);
  std::uint32_t type = 0;
  std::uint32_t size = buffer_bytes;
  platform::Status status =
      platform::QueryKeyValue(key, value_name.c_str(), &type, buffer.data(), &size);
  platform::CloseMachineKey(key);

  result += " status=" + std::to_string(status) + " type=" + std::to_string(type) +
            " size=" + std::to_string(size);
  if (status == platform::kSuccess && size <= buffer_bytes) {
    result += " data=" + ToHex(buffer.data(), size) + " extra=" + Touched(buffer, size);
  } else {
    result += " extra=" + Touched(buffer, 0);
  }
  return result;
}

}  // namespace

bool RunRegistryCommand(const std::vector<std::string>& fields, std::string* result) {
  std::uint32_t buffer_bytes = kCollectorBufferBytes;
  bool well_formed = (fields[0] == "reg" && fields.size() == 3) ||
                     (fields[0] == "regsize" && fields.size() == 4 &&
                      ParseNumber(fields[3], &buffer_bytes) && buffer_bytes <= kLargestBuffer);
  if (!well_formed) {
    return false;
  }
  *result = Query(Utf8ToUtf16(fields[1]), Utf8ToUtf16(fields[2]), buffer_bytes);
  return true;
}

}  // namespace probe
