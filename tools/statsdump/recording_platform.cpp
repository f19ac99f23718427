#include "recording_platform.h"

#include <algorithm>

namespace statsdump {
namespace {

// statsdump collects once, on one thread.
std::vector<RecordedCall>* recording = nullptr;

// Registry values are far smaller; this only bounds a value that keeps growing.
constexpr std::uint32_t kMostFullSize = 64u << 20;

std::u16string TextOf(const char16_t* text) {
  return text != nullptr ? text : u"";
}

// The value's size, queried with room enough for it.
std::uint32_t FullSize(platform::RegistryKey key, const char16_t* value_name,
                       std::uint32_t reported) {
  std::uint32_t room = reported;
  while (room <= kMostFullSize) {
    std::vector<std::uint8_t> data(room);
    std::uint32_t type = 0;
    std::uint32_t size = room;
    platform::Status status = platform::QueryKeyValue(key, value_name, &type, data.data(), &size);
    if (status == platform::kSuccess) {
      return size;
    }
    if (status != platform::kMoreData) {
      return 0;
    }
    room = std::max(size, room * 2);
  }
  return 0;
}

platform::Status Open(const char16_t* sub_key, platform::RegistryKey* key) {
  RecordedCall call;
  call.kind = RecordedCall::Kind::kOpen;
  call.sub_key = TextOf(sub_key);
  call.status = platform::OpenMachineKey(sub_key, key);
  recording->push_back(call);
  return call.status;
}

platform::Status Query(platform::RegistryKey key, const char16_t* value_name, std::uint32_t* type,
                       std::uint8_t* data, std::uint32_t* size) {
  RecordedCall call;
  call.kind = RecordedCall::Kind::kQuery;
  call.value_name = TextOf(value_name);
  call.room = *size;
  call.status = platform::QueryKeyValue(key, value_name, type, data, size);
  call.type = *type;
  call.size = *size;
  if (call.status == platform::kSuccess) {
    call.data.assign(data, data + std::min(call.size, call.room));
  } else if (call.status == platform::kMoreData) {
    call.full_size = FullSize(key, value_name, std::max(call.size, call.room * 2));
  }
  recording->push_back(call);
  return call.status;
}

std::uint32_t Read(const char16_t* section, const char16_t* key, const char16_t* default_text,
                   char16_t* buffer, std::uint32_t buffer_units, const char16_t* path) {
  RecordedCall call;
  call.kind = RecordedCall::Kind::kRead;
  call.section = TextOf(section);
  call.key = TextOf(key);
  call.default_text = TextOf(default_text);
  call.path = TextOf(path);
  call.buffer_units = buffer_units;
  call.count = platform::ReadProfileString(section, key, default_text, buffer, buffer_units, path);
  if (buffer_units != 0) {
    call.text.assign(buffer, std::find(buffer, buffer + buffer_units - 1, u'\0'));
  }
  recording->push_back(call);
  return call.count;
}

void Close(platform::RegistryKey key) {
  RecordedCall call;
  call.kind = RecordedCall::Kind::kClose;
  recording->push_back(call);
  platform::CloseMachineKey(key);
}

}  // namespace

platform::Operations StartRecording(std::vector<RecordedCall>* calls) {
  recording = calls;
  return {Open, Query, Read, Close};
}

void StopRecording() {
  recording = nullptr;
}

}  // namespace statsdump
