#include "explanation.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "collect/collect_stats.h"
#include "item_listing.h"
#include "json_object.h"
#include "json_string.h"
#include "platform/inspection.h"
#include "recording_platform.h"
#include "utf16_to_utf8.h"

namespace statsdump {
namespace {

namespace inspection = installstats::platform::inspection;

// What the collection gave: whether it completed (CreateStats would return a
// set) and the entries it found.
struct CollectionOutcome {
  bool completed = false;
  std::vector<ListedItem> entries;
};

// A default that no INI file holds: a read that gives it back found no key.
constexpr char16_t kNoKeyDefault[] = u"\u0001statsdump: no key\u0001";
// Room for the explanation's second read of a setting that filled the buffer.
constexpr std::uint32_t kLongReadUnits = 32768;

std::string Utf8(const char16_t* text) {
  return Utf16ToUtf8(reinterpret_cast<const StatsChar*>(text));
}
std::string Utf8(const std::u16string& text) {
  return Utf8(text.c_str());
}
std::string Json(const std::string& utf8) {
  return QuoteJsonString(utf8);
}
std::string Json(const std::u16string& text) {
  return Json(Utf8(text));
}
std::string Json(std::uint64_t number) {
  return std::to_string(number);
}
std::string Json(long number) {
  return std::to_string(number);
}
std::string JsonBool(bool value) {
  return value ? "true" : "false";
}
std::string JsonOrNull(const char* text) {
  return text != nullptr ? Json(std::string(text)) : "null";
}

std::string StatusText(platform::Status status) {
  const char* name = nullptr;
  switch (status) {
    case platform::kFileNotFound:
      name = "absent";
      break;
    case 5:
      name = "access denied";
      break;
    case platform::kNotEnoughMemory:
    case platform::kOutOfMemory:
      name = "lack of memory";
      break;
    case 87:
      name = "invalid parameter";
      break;
    case 161:
      name = "bad path";
      break;
    default:
      break;
  }
  std::string code = "error " + std::to_string(status);
  return name != nullptr ? std::string(name) + " (" + code + ")" : code;
}

const char* TypeName(std::uint32_t type) {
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
  return type < sizeof kNames / sizeof kNames[0] ? kNames[type] : nullptr;
}

std::string TypeText(std::uint32_t type) {
  const char* name = TypeName(type);
  return name != nullptr ? name : "type " + std::to_string(type);
}

const char* PathKindName(inspection::PathKind kind) {
  switch (kind) {
    case inspection::PathKind::kAbsent:
      return "absent";
    case inspection::PathKind::kFile:
      return "file";
    case inspection::PathKind::kFolder:
      return "folder";
    case inspection::PathKind::kOther:
      return "other";
  }
  return "other";
}

bool EndsWith(const std::u16string& text, const std::u16string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class Explainer {
 public:
  Explainer(const std::vector<RecordedCall>& calls, const CollectionOutcome& outcome)
      : calls_(calls), outcome_(outcome) {}

  void Run() {
    json_.Set("mode", "1");
    for (std::size_t i = 0; i < calls_.size(); ++i) {
      const RecordedCall& call = calls_[i];
      switch (call.kind) {
        case RecordedCall::Kind::kOpen:
          ExplainOpen(call);
          break;
        case RecordedCall::Kind::kQuery:
          ExplainQuery(call, i);
          break;
        case RecordedCall::Kind::kRead:
          ExplainRead(call);
          break;
        case RecordedCall::Kind::kClose:
          Line("registry", "key closed");
          json_.Set("closed", "true");
          break;
      }
    }
    ExplainResult();
  }

  std::string Text() const { return text_; }
  std::string JsonText() const { return json_.Render(0) + "\n"; }

 private:
  void Line(const std::string& topic, const std::string& text) {
    std::string padded = topic;
    padded.resize(10, ' ');
    text_ += padded + text + "\n";
  }

  void ExplainOpen(const RecordedCall& call) {
    JsonObject registry;
    const std::string key = "HKEY_LOCAL_MACHINE\\" + Utf8(call.sub_key);
    registry.Set("key", Json(key));
    registry.Set("view", Json(std::string("32-bit")));
    registry.Set("status", Json(call.status));
    registry.Set("opened", JsonBool(call.status == platform::kSuccess));
    if (platform::IsLackOfMemory(call.status)) {
      memory_failed_ = true;
    }
    Line("registry",
         key + " (32-bit view): " +
             (call.status == platform::kSuccess ? std::string("opened")
                                                : "not opened: " + StatusText(call.status)));
    const bool failed = call.status != platform::kSuccess;

    inspection::RegistrySource source;
    inspection::FindRegistrySource(&source);
    if (source.is_file) {
      JsonObject file;
      file.Set("prefix_named_by", JsonOrNull(source.named_by));
      file.Set("prefix", source.named_by != nullptr ? Json(std::string(source.prefix)) : "null");
      file.Set("prefix_exists", JsonBool(source.prefix_exists));
      file.Set("system_reg", source.named_by != nullptr ? Json(std::string(source.file)) : "null");
      file.Set("system_reg_readable", JsonBool(source.file_readable));
      file.Set("win64", JsonBool(source.win64));
      registry.Set("source", file, 4);
      if (failed) {
        Line("registry", SourceText(source));
      }
    }
    if (call.status == platform::kFileNotFound) {
      inspection::KeyInView view = inspection::FindMachineKeyIn64BitView(call.sub_key.c_str());
      switch (view) {
        case inspection::KeyInView::kPresent:
          Line("registry",
               "the key exists in the 64-bit view only, which a 32-bit process does not see");
          registry.Set("in_64_bit_view", "true");
          break;
        case inspection::KeyInView::kAbsent:
          Line("registry", "the key is not in the 64-bit view either");
          registry.Set("in_64_bit_view", "false");
          break;
        case inspection::KeyInView::kNoSuchView:
          Line("registry", "the machine has a 32-bit registry only");
          registry.Set("in_64_bit_view", Json(std::string("no such view")));
          break;
        case inspection::KeyInView::kUnknown:
          registry.Set("in_64_bit_view", "null");
          break;
      }
    }
    json_.Set("registry", registry, 2);
  }

  static std::string SourceText(const inspection::RegistrySource& source) {
    if (source.named_by == nullptr) {
      return "no Wine prefix: neither WINEPREFIX nor HOME is set";
    }
    const std::string named = std::string(" (from $") + source.named_by + ")";
    if (!source.prefix_exists) {
      return std::string("the prefix ") + source.prefix + named + " does not exist";
    }
    if (!source.file_readable) {
      return std::string("the prefix ") + source.prefix + named + " has no readable system.reg";
    }
    return std::string("read ") + source.file + ", the " + (source.win64 ? "64" : "32") +
           "-bit prefix " + source.prefix + named;
  }

  void ExplainQuery(const RecordedCall& call, std::size_t index) {
    JsonObject value;
    value.Set("name", Json(call.value_name));
    value.Set("status", Json(call.status));
    std::string text = Utf8(call.value_name) + ": ";
    if (platform::IsLackOfMemory(call.status)) {
      memory_failed_ = true;
    }
    if (call.status == platform::kSuccess) {
      value.Set("type", Json(TypeText(call.type)));
      value.Set("bytes", Json(std::uint64_t{call.size}));
      text += TypeText(call.type) + ", " + std::to_string(call.size) + " bytes";
      if (call.type != platform::kTypeString) {
        text += ": not REG_SZ, so the collector reads no further";
      } else {
        text += ", " + StringShape(call, &value);
      }
    } else if (call.status == platform::kMoreData) {
      text += "too large: ";
      if (call.full_size != 0) {
        text += std::to_string(call.full_size) + " bytes, ";
        value.Set("bytes", Json(std::uint64_t{call.full_size}));
      }
      text += "more than the " + std::to_string(call.room) + " the collector reads (error " +
              std::to_string(call.status) + ")";
      value.Set("room", Json(std::uint64_t{call.room}));
    } else {
      text += StatusText(call.status);
    }
    Line("value", text);
    json_.Set("value", value, 2);

    // The folder, as the collector put it into the INI file's path.
    if (index + 1 < calls_.size() && calls_[index + 1].kind == RecordedCall::Kind::kRead) {
      const std::u16string& path = calls_[index + 1].path;
      const std::u16string file_name = installstats::kIniFileName;
      std::u16string folder =
          EndsWith(path, file_name) ? path.substr(0, path.size() - file_name.size()) : path;
      Line("folder", folder.empty() ? "(empty)" : Utf8(folder));
      json_.Set("folder", Json(folder));
    }
  }

  // How the collector reads the REG_SZ data: whole units up to the first NUL.
  static std::string StringShape(const RecordedCall& call, JsonObject* value) {
    const std::size_t stored = call.data.size() / 2;
    std::size_t units = 0;
    while (units < stored && (call.data[2 * units] != 0 || call.data[2 * units + 1] != 0)) {
      ++units;
    }
    const bool terminated = units < stored;
    value->Set("units", Json(std::uint64_t{units}));
    value->Set("terminated", JsonBool(terminated));
    std::string text =
        std::to_string(units) + " units, " + (terminated ? "terminated" : "not terminated");
    if (terminated && units + 1 < stored) {
      text += ", " + std::to_string(stored - units - 1) + " units after the NUL ignored";
      value->Set("units_after_nul", Json(std::uint64_t{stored - units - 1}));
    }
    if (call.data.size() % 2 != 0) {
      text += ", odd size: the last byte ignored";
    }
    return text;
  }

  void ExplainRead(const RecordedCall& call) {
    JsonObject file;
    file.Set("path", Json(call.path));
    char host_path[inspection::kHostPathRoom];
    inspection::PathKind kind = inspection::LookUpPath(call.path.c_str(), host_path);
    file.Set("kind", Json(std::string(PathKindName(kind))));
    file.Set("found", JsonBool(kind == inspection::PathKind::kFile));
    if (host_path[0] != '\0') {
      file.Set("host_path", Json(std::string(host_path)));
    }
    std::string text = Utf8(call.path) + ": ";
    switch (kind) {
      case inspection::PathKind::kFile:
        text += "found";
        if (host_path[0] != '\0') {
          text += std::string(" (") + host_path + ")";
        }
        break;
      case inspection::PathKind::kFolder:
        text += "not found: it is a folder";
        break;
      case inspection::PathKind::kOther:
        text += "not found: not a regular file";
        break;
      case inspection::PathKind::kAbsent:
        text += "not found" + MissingPart(call.path, &file);
        break;
    }
    Line("ini file", text);
    json_.Set("ini_file", file, 2);
    ExplainSetting(call, kind == inspection::PathKind::kFile);
  }

  // Which part of the path is missing: the first folder on it that is not
  // there, or the file itself in a folder that is.
  static std::string MissingPart(const std::u16string& path, JsonObject* file) {
    std::size_t known = std::u16string::npos;  // end of the last folder found
    for (std::size_t end = path.find(u'\\'); end != std::u16string::npos;
         end = path.find(u'\\', end + 1)) {
      std::u16string folder = path.substr(0, end);
      if (folder.empty() || folder.back() == u':' || folder.back() == u'\\') {
        continue;  // a drive's root, or the start of a network path
      }
      char host_path[inspection::kHostPathRoom];
      inspection::PathKind kind = inspection::LookUpPath(folder.c_str(), host_path);
      if (kind == inspection::PathKind::kFolder) {
        known = end;
        continue;
      }
      std::u16string parent = known == std::u16string::npos ? path.substr(0, path.find(u'\\') + 1)
                                                            : path.substr(0, known);
      file->Set("missing", Json(folder));
      if (kind == inspection::PathKind::kAbsent) {
        return ": the folder " + Utf8(folder) + " does not exist (" + Utf8(parent) +
               (known == std::u16string::npos ? " has no " : " exists, without ") +
               Utf8(folder.substr(folder.rfind(u'\\') + 1)) + ")";
      }
      return ": " + Utf8(folder) + " is not a folder";
    }
    if (known != std::u16string::npos) {
      file->Set("missing", Json(path));
      return ": the folder " + Utf8(path.substr(0, known)) + " exists, without " +
             Utf8(path.substr(known + 1));
    }
    return "";
  }

  void ExplainSetting(const RecordedCall& call, bool file_found) {
    JsonObject setting;
    setting.Set("section", Json(call.section));
    setting.Set("key", Json(call.key));
    setting.Set("value", Json(call.text));
    setting.Set("units", Json(std::uint64_t{call.text.size()}));
    std::string text = "[" + Utf8(call.section) + "] " + Utf8(call.key) + ": ";
    if (!call.text.empty()) {
      text += Utf8(call.text) + " (" + std::to_string(call.text.size()) + " units";
      if (call.buffer_units != 0 && call.text.size() == call.buffer_units - 1) {
        // The read filled the buffer: read again with room, only to tell.
        std::vector<char16_t> longer(kLongReadUnits);
        std::uint32_t full = platform::ReadProfileString(call.section.c_str(), call.key.c_str(),
                                                         call.default_text.c_str(), longer.data(),
                                                         kLongReadUnits, call.path.c_str());
        if (full > call.text.size()) {
          text += ", cut from " + std::string(full + 1 == kLongReadUnits ? "at least " : "") +
                  std::to_string(full);
          setting.Set("full_units", Json(std::uint64_t{full}));
        }
        setting.Set("cut", JsonBool(full > call.text.size()));
      }
      text += ")";
    } else {
      const Empty why = EmptyBecause(call, file_found);
      setting.Set("empty_because", Json(std::string(why.code)));
      text += "empty, " + why.text;
    }
    Line("setting", text);
    json_.Set("setting", setting, 2);
  }

  struct Empty {
    const char* code;
    std::string text;
  };

  // Why the read gave an empty text, from a look at the file made only here.
  static Empty EmptyBecause(const RecordedCall& call, bool file_found) {
    if (!file_found) {
      return {"no file", "the default: no file"};
    }
    const std::string section = "[" + Utf8(call.section) + "]";
    switch (inspection::FindIniSection(call.path.c_str(), call.section.c_str())) {
      case inspection::SectionPresence::kAbsent:
        return {"no section", "the default: the file has no section " + section};
      case inspection::SectionPresence::kUnreadable:
        return {"unreadable", "the default: the file cannot be read"};
      case inspection::SectionPresence::kPresent:
        break;
    }
    std::vector<char16_t> probe(call.buffer_units != 0 ? call.buffer_units : 1);
    platform::ReadProfileString(call.section.c_str(), call.key.c_str(), kNoKeyDefault, probe.data(),
                                static_cast<std::uint32_t>(probe.size()), call.path.c_str());
    if (std::u16string(probe.data()) == kNoKeyDefault) {
      return {"no key", "the default: the section " + section + " has no key " + Utf8(call.key)};
    }
    return {"empty value", "the key's value is empty"};
  }

  void ExplainResult() {
    JsonObject result;
    result.Set("set", JsonBool(outcome_.completed));
    if (!outcome_.completed) {
      Line("result", std::string("CreateStats(1) returns null: the collection ran out of memory") +
                         (memory_failed_ ? " (the platform said so)" : ""));
      result.Set("items", "null");
      result.Set("why", Json(std::string("lack of memory")));
    } else if (outcome_.entries.empty()) {
      Line("result", "no item: CreateStats(1) gives an empty set");
      result.Set("items", "[]");
    } else {
      std::string items = "[";
      for (std::size_t i = 0; i < outcome_.entries.size(); ++i) {
        const ListedItem& entry = outcome_.entries[i];
        Line("result", entry.name + "=" + entry.value);
        items += (i != 0 ? ", " : "") + std::string("{\"name\": ") + Json(entry.name) +
                 ", \"value\": " + Json(entry.value) + "}";
      }
      result.Set("items", items + "]");
    }
    json_.Set("result", result, 2);
  }

  const std::vector<RecordedCall>& calls_;
  const CollectionOutcome& outcome_;
  bool memory_failed_ = false;
  std::string text_;
  JsonObject json_;
};

}  // namespace

ExplainedCollection CollectAndExplain(bool json) {
  std::vector<RecordedCall> calls;
  installstats::StatsEntryList list;
  CollectionOutcome outcome;
  outcome.completed = installstats::CollectStats(list, StartRecording(&calls));
  StopRecording();
  if (outcome.completed) {
    for (std::size_t i = 0; i < list.Size(); ++i) {
      outcome.entries.push_back({true, Utf8(list[i].name.CStr()), Utf8(list[i].value.CStr())});
    }
  }
  Explainer explainer(calls, outcome);
  explainer.Run();
  return {json ? explainer.JsonText() : explainer.Text(), outcome.completed};
}

}  // namespace statsdump
