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
std::string Touched(const std::uint8_t* bytes, std::size_t first, std::size_t end) {
  while (end > first && bytes[end - 1] == kGuard) {
    --end;
  }
  return end > first ? ToHex(bytes + first, end - first) : std::string();
}

std::string Query(const std::u16string& key_name, const std::u16string& value_name,
                  std::uint32_t buffer_bytes) {
  platform::RegistryKey key = nullptr;
  platform::Status open_status = platform::OpenMachineKey(key_name.c_str(), &key);
  std::string result = "open=" + std::to_string(open_status);
  if (open_status != platform::kSuccess) {
    return result;
  }
  // Guard bytes before the data too, so that what precedes the caller's
  // buffer is the same on both platforms and any write there shows.
  std::vector<std::uint8_t> buffer(kGuardBytes + buffer_bytes + kGuardBytes, kGuard);
  std::uint8_t* data = buffer.data() + kGuardBytes;
  std::uint32_t type = 0;
  std::uint32_t size = buffer_bytes;
  platform::Status status = platform::QueryKeyValue(key, value_name.c_str(), &type, data, &size);
  platform::CloseMachineKey(key);

  result += " status=" + std::to_string(status) + " type=" + std::to_string(type) +
            " size=" + std::to_string(size);
  std::size_t shown = status == platform::kSuccess && size <= buffer_bytes ? size : 0;
  if (status == platform::kSuccess && size <= buffer_bytes) {
    result += " data=" + ToHex(data, size);
  }
  result += " extra=" + Touched(data, shown, buffer_bytes + kGuardBytes);
  std::size_t before = 0;
  while (before < kGuardBytes && buffer[before] == kGuard) {
    ++before;
  }
  if (before < kGuardBytes) {
    result += " before=" + ToHex(buffer.data() + before, kGuardBytes - before);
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
