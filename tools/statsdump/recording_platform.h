// A layer between the collector and the real platform operations that
// records each call, its arguments and what came back, for --explain.
#ifndef STATSDUMP_RECORDING_PLATFORM_H
#define STATSDUMP_RECORDING_PLATFORM_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace statsdump {

namespace platform = installstats::platform;

struct RecordedCall {
  enum class Kind { kOpen, kQuery, kRead, kClose };
  Kind kind = Kind::kOpen;

  // kOpen: the sub-key and the status.
  std::u16string sub_key;
  platform::Status status = platform::kSuccess;

  // kQuery: the value's name, the room given, and on return the type, size
  // and the bytes stored (the room's worth at most).
  std::u16string value_name;
  std::uint32_t room = 0;
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  std::vector<std::uint8_t> data;
  // When the value did not fit: its size from a second query with room
  // enough, made for the explanation alone; 0 when that failed too.
  std::uint32_t full_size = 0;

  // kRead: the arguments (the path up to its first NUL) and the text
  // written, up to its first NUL; count is the operation's result.
  std::u16string section;
  std::u16string key;
  std::u16string default_text;
  std::u16string path;
  std::uint32_t buffer_units = 0;
  std::uint32_t count = 0;
  std::u16string text;
};

// Records into calls until StopRecording; one recording at a time.
platform::Operations StartRecording(std::vector<RecordedCall>* calls);
void StopRecording();

}  // namespace statsdump

#endif  // STATSDUMP_RECORDING_PLATFORM_H
