#include "fake_platform.h"

#include <algorithm>

namespace fake_platform {
namespace {

namespace platform = installstats::platform;

struct State {
  Script script;
  Record record;
  int key_object = 0;  // its address is this thread's open key
};

thread_local State state;

platform::RegistryKey OpenKey() {
  return &state.key_object;
}

std::u16string TextUpToNul(const char16_t* text) {
  return text != nullptr ? text : u"";
}

}  // namespace

void Reset(const Script& script) {
  state.script = script;
  state.record = Record{};
}

const Record& Recorded() {
  return state.record;
}

}  // namespace fake_platform

namespace installstats::platform {

using fake_platform::Call;
using fake_platform::Record;
using fake_platform::Script;
using fake_platform::state;

Status OpenMachineKey(const char16_t* sub_key, RegistryKey* key) {
  state.record.calls.push_back(Call::kOpen);
  state.record.open_sub_key = fake_platform::TextUpToNul(sub_key);
  if (state.script.open_status != kSuccess) {
    return state.script.open_status;
  }
  ++state.record.opens;
  *key = fake_platform::OpenKey();
  return kSuccess;
}

Status QueryKeyValue(RegistryKey key, const char16_t* value_name, std::uint32_t* type,
                     std::uint8_t* data, std::uint32_t* size) {
  Record& record = state.record;
  const Script& script = state.script;
  record.calls.push_back(Call::kQuery);
  if (key != fake_platform::OpenKey()) {
    ++record.stray_handles;
  }
  record.query_value_name = fake_platform::TextUpToNul(value_name);
  record.type_on_entry = *type;
  record.size_on_entry = *size;
  record.query_data = data;

  // Whatever the buffer held before is not the caller's to rely on.
  for (std::uint32_t i = 0; i < *size; ++i) {
    data[i] = reinterpret_cast<const std::uint8_t*>(&fake_platform::kGuardUnit)[i % 2];
  }
  std::size_t stored = std::min<std::size_t>(script.query_bytes.size(), *size);
  std::copy_n(script.query_bytes.begin(), stored, data);
  *type = script.query_type;
  *size = script.query_size.value_or(static_cast<std::uint32_t>(script.query_bytes.size()));
  return script.query_status;
}

std::uint32_t ReadProfileString(const char16_t* section, const char16_t* key,
                                const char16_t* default_text, char16_t* buffer,
                                std::uint32_t buffer_units, const char16_t* path) {
  Record& record = state.record;
  record.calls.push_back(Call::kRead);
  record.read_section = fake_platform::TextUpToNul(section);
  record.read_key = fake_platform::TextUpToNul(key);
  record.read_default = fake_platform::TextUpToNul(default_text);
  record.read_path = fake_platform::TextUpToNul(path);
  record.read_buffer_units = buffer_units;
  record.read_buffer = buffer;
  record.buffer_at_read.assign(buffer, buffer + buffer_units);
  if (buffer_units == 0) {
    return 0;
  }

  std::u16string text = state.script.ini_text.value_or(record.read_default);
  std::size_t copied = std::min<std::size_t>(text.size(), buffer_units - 1);
  std::copy_n(text.data(), copied, buffer);
  buffer[copied] = u'\0';
  return static_cast<std::uint32_t>(copied);
}

void CloseMachineKey(RegistryKey key) {
  state.record.calls.push_back(Call::kClose);
  if (key == fake_platform::OpenKey()) {
    ++state.record.closes;
  } else {
    ++state.record.stray_handles;
  }
}

}  // namespace installstats::platform
