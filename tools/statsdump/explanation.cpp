#include "explanation.h"

#include <cstdint>
#include <vector>

#include "collect/collect_stats.h"
#include "collect/utf16_text.h"
#include "explanation_facts.h"
#include "recording_platform.h"
#include "utf16_to_utf8.h"

namespace statsdump {
namespace {

// A default that no INI file holds: a read that gives it back found no key.
constexpr char16_t kNoKeyDefault[] = u"\u0001statsdump: no key\u0001";
// Room for the explanation's second read of a setting that filled the buffer.
constexpr std::uint32_t kLongReadUnits = 32768;

bool EndsWith(const std::u16string& text, const std::u16string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

RegistryFacts OpenFacts(const RecordedCall& call) {
  RegistryFacts registry;
  registry.key = "HKEY_LOCAL_MACHINE\\" + Utf16ToUtf8(call.sub_key);
  registry.status = call.status;
  if (call.status == platform::kFileNotFound) {
    registry.in_64_bit_view = inspection::FindMachineKeyIn64BitView(call.sub_key.c_str());
  }
  return registry;
}

StringShape ShapeOf(const std::vector<std::uint8_t>& data) {
  std::vector<char16_t> units(data.size() / 2);
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  }
  StringShape shape;
  shape.units = installstats::LengthUpToNul(units.data(), units.size());
  shape.terminated = shape.units < units.size();
  shape.units_after_nul = shape.terminated ? units.size() - shape.units - 1 : 0;
  shape.odd_size = data.size() % 2 != 0;
  return shape;
}

ValueFacts QueryFacts(const RecordedCall& call) {
  ValueFacts value;
  value.name = Utf16ToUtf8(call.value_name);
  value.status = call.status;
  value.room = call.room;
  if (call.status == platform::kSuccess) {
    value.type = call.type;
    value.bytes = call.size;
    if (call.type == platform::kTypeString) {
      value.shape = ShapeOf(call.data);
    }
  } else if (call.status == platform::kMoreData && call.full_size != 0) {
    value.bytes = call.full_size;
  }
  return value;
}

IniFileFacts ReadFileFacts(const RecordedCall& call, const inspection::PathRules& rules) {
  IniFileFacts file;
  file.path = call.path;
  const std::u16string file_name = installstats::kIniFileName;
  file.folder = EndsWith(call.path, file_name)
                    ? call.path.substr(0, call.path.size() - file_name.size())
                    : call.path;
  file.form = DescribePath(call.path, rules);
  char host_path[inspection::kHostPathRoom];
  file.kind = inspection::LookUpPath(call.path.c_str(), host_path);
  file.host_path = host_path;
  if (file.kind == inspection::PathKind::kAbsent) {
    file.missing = FindMissingPart(file.form, rules);
  }
  return file;
}

// Why the read gave an empty text, from a look at the file made only here;
// for a file that cannot be read, *read_error gets the platform's words for
// why, when it has them.
EmptyBecause EmptyReason(const RecordedCall& call, bool file_found,
                         std::optional<std::string>* read_error) {
  if (!file_found) {
    return EmptyBecause::kNoFile;
  }
  char error_words[inspection::kErrorWordsRoom];
  switch (inspection::FindIniSection(call.path.c_str(), call.section.c_str(), error_words)) {
    case inspection::SectionPresence::kAbsent:
      return EmptyBecause::kNoSection;
    case inspection::SectionPresence::kUnreadable:
      if (error_words[0] != '\0') {
        *read_error = error_words;
      }
      return EmptyBecause::kUnreadable;
    case inspection::SectionPresence::kPresent:
      break;
  }
  std::vector<char16_t> probe(call.buffer_units != 0 ? call.buffer_units : 1);
  platform::ReadProfileString(call.section.c_str(), call.key.c_str(), kNoKeyDefault, probe.data(),
                              static_cast<std::uint32_t>(probe.size()), call.path.c_str());
  return std::u16string(probe.data()) == kNoKeyDefault ? EmptyBecause::kNoKey
                                                       : EmptyBecause::kEmptyValue;
}

SettingFacts SettingOf(const RecordedCall& call, bool file_found) {
  SettingFacts setting;
  setting.section = Utf16ToUtf8(call.section);
  setting.key = Utf16ToUtf8(call.key);
  setting.value = Utf16ToUtf8(call.text);
  setting.units = call.text.size();
  if (call.text.empty()) {
    setting.empty_because = EmptyReason(call, file_found, &setting.read_error);
  } else if (call.buffer_units != 0 && call.text.size() == call.buffer_units - 1) {
    // The read filled the buffer: read again with room, only to tell.
    std::vector<char16_t> longer(kLongReadUnits);
    const std::uint32_t full = platform::ReadProfileString(call.section.c_str(), call.key.c_str(),
                                                           call.default_text.c_str(), longer.data(),
                                                           kLongReadUnits, call.path.c_str());
    setting.cut = full > call.text.size();
    if (*setting.cut) {
      setting.full_units = full;
      setting.full_units_at_least = full + 1 == kLongReadUnits;
    }
  }
  return setting;
}

ExplanationFacts GatherFacts(const std::vector<RecordedCall>& calls, bool completed,
                             std::vector<ListedItem> items) {
  ExplanationFacts facts;
  inspection::FindRegistrySource(&facts.source);
  inspection::FindPathRules(&facts.path_rules);
  for (const RecordedCall& call : calls) {
    if (platform::IsLackOfMemory(call.status)) {
      facts.result.platform_lacked_memory = true;
    }
    switch (call.kind) {
      case RecordedCall::Kind::kOpen:
        facts.registry = OpenFacts(call);
        break;
      case RecordedCall::Kind::kQuery:
        facts.value = QueryFacts(call);
        break;
      case RecordedCall::Kind::kRead:
        facts.ini_file = ReadFileFacts(call, facts.path_rules);
        facts.setting = SettingOf(call, facts.ini_file->kind == inspection::PathKind::kFile);
        break;
      case RecordedCall::Kind::kClose:
        if (facts.registry) {
          facts.registry->closed = true;
        }
        break;
    }
  }
  facts.result.set = completed;
  facts.result.items = std::move(items);
  return facts;
}

}  // namespace

const char* StatusName(platform::Status status) {
  switch (status) {
    case platform::kSuccess:
      return "success";
    case platform::kFileNotFound:
      return "absent";
    case platform::kAccessDenied:
      return "access denied";
    case platform::kNotEnoughMemory:
    case platform::kOutOfMemory:
      return "lack of memory";
    case platform::kMoreData:
      return "too large";
    default:
      return nullptr;
  }
}

std::string TypeText(std::uint32_t type) {
  static const char* const kNames[] = {"REG_NONE",
                                       "REG_SZ",
                                       "REG_EXPAND_SZ",
                                       "REG_BINARY",
                                       "REG_DWORD",
                                       "REG_DWORD_BIG_ENDIAN",
                                       "REG_LINK",
                                       "REG_MULTI_SZ",
                                       "REG_RESOURCE_LIST",
                                       "REG_FULL_RESOURCE_DESCRIPTOR",
                                       "REG_RESOURCE_REQUIREMENTS_LIST",
                                       "REG_QWORD"};
  return type < sizeof kNames / sizeof kNames[0] ? kNames[type] : "type " + std::to_string(type);
}

ExplainedCollection CollectAndExplain(bool json) {
  std::vector<RecordedCall> calls;
  installstats::StatsEntryList list;
  const bool completed = installstats::CollectStats(list, StartRecording(&calls));
  StopRecording();
  std::vector<ListedItem> items;
  if (completed) {
    for (std::size_t i = 0; i < list.Size(); ++i) {
      items.push_back({true, Utf16ToUtf8(list[i].name.CStr()), Utf16ToUtf8(list[i].value.CStr())});
    }
  }
  const ExplanationFacts facts = GatherFacts(calls, completed, std::move(items));
  return {json ? RenderExplanationJson(facts) : RenderExplanationText(facts), completed};
}

}  // namespace statsdump
