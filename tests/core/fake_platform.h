// A scriptable stand-in for the four platform operations. Each test scripts
// what the registry and the INI read give, runs the code under test, and then
// reads back a record of every call. Script and record belong to the calling
// thread, so threads can each run their own scenario at once.
#ifndef INSTALLSTATS_TESTS_CORE_FAKE_PLATFORM_H
#define INSTALLSTATS_TESTS_CORE_FAKE_PLATFORM_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fake_platform {

using installstats::platform::Status;

// What the next run of the collector meets.
struct Script {
  Status open_status = installstats::platform::kSuccess;

  Status query_status = installstats::platform::kSuccess;
  std::uint32_t query_type = installstats::platform::kTypeString;
  std::vector<std::uint8_t> query_bytes;  // written at the start of the data buffer
  // The size reported back; the number of query_bytes when unset. Written on
  // every status, as a failing registry call may also leave something there.
  std::optional<std::uint32_t> query_size;

  // The text of the INI key; unset means the file, section or key is absent,
  // so the read copies the default it was given.
  std::optional<std::u16string> ini_text;
};

enum class Call { kOpen, kQuery, kRead, kClose };

// Everything the code under test handed to the platform.
struct Record {
  std::vector<Call> calls;
  int opens = 0;          // successful opens
  int closes = 0;         // closes of the key that was handed out
  int stray_handles = 0;  // queries or closes of any other key

  std::u16string open_sub_key;

  std::u16string query_value_name;
  std::uint32_t type_on_entry = 0xFFFFFFFF;
  std::uint32_t size_on_entry = 0;
  const void* query_data = nullptr;

  std::u16string read_section;
  std::u16string read_key;
  std::u16string read_default;
  std::u16string read_path;  // up to its first NUL, as a C reader sees it
  std::uint32_t read_buffer_units = 0;
  const void* read_buffer = nullptr;
  std::vector<char16_t> buffer_at_read;  // all read_buffer_units units at the call
};

// Starts a new scenario on this thread: the script, and an empty record.
void Reset(const Script& script);
const Record& Recorded();

// The unit the fake fills the data buffer with before a query writes into it,
// so that reading past the stored bytes shows.
inline constexpr char16_t kGuardUnit = u'#';

}  // namespace fake_platform

#endif  // INSTALLSTATS_TESTS_CORE_FAKE_PLATFORM_H
