// The explanation as lines "topic     text", in the order of the collector's
// steps.
#include <string>

#include "explanation_facts.h"
#include "utf16_to_utf8.h"

namespace statsdump {
namespace {

namespace platform = installstats::platform;

// "1 unit", "2 units".
std::string Count(std::size_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// "absent (error 2)", or "error N" for a status without a name.
std::string StatusText(platform::Status status) {
  const std::string code = "error " + std::to_string(status);
  const char* name = StatusName(status);
  return name != nullptr ? std::string(name) + " (" + code + ")" : code;
}

class TextLines {
 public:
  void Add(const char* topic, const std::string& text) {
    std::string padded = topic;
    padded.resize(10, ' ');
    out_ += padded + text + "\n";
  }
  const std::string& Text() const { return out_; }

 private:
  std::string out_;
};

std::string SourceText(const inspection::RegistrySource& source) {
  if (source.named_by == nullptr) {
    return "no Wine prefix: neither WINEPREFIX nor HOME is set";
  }
  const std::string named = std::string(" (from $") + source.named_by + ")";
  if (!source.prefix_exists) {
    return std::string("the prefix ") + source.prefix + named + " does not exist";
  }
  if (source.file_error[0] != '\0') {
    return std::string("cannot read ") + source.file + ": " + source.file_error;
  }
  if (!source.file_readable) {
    return std::string("the prefix ") + source.prefix + named + " has no readable system.reg";
  }
  return std::string("read ") + source.file + ", the " + (source.win64 ? "64" : "32") +
         "-bit prefix " + source.prefix + named;
}

void AddRegistry(const ExplanationFacts& facts, TextLines* lines) {
  const RegistryFacts& registry = *facts.registry;
  const bool opened = registry.status == platform::kSuccess;
  lines->Add("registry", registry.key + " (32-bit view): " +
                             (opened ? "opened" : "not opened: " + StatusText(registry.status)));
  if (facts.source.is_file && !opened) {
    lines->Add("registry", SourceText(facts.source));
  }
  if (facts.source.server_running) {
    lines->Add("registry",
               "wineserver is running for this prefix, and system.reg may not hold its latest "
               "changes until it saves them: wineserver -w waits until it has saved them and "
               "exited, wineserver -k stops it now");
  }
  if (!registry.in_64_bit_view) {
    return;
  }
  switch (*registry.in_64_bit_view) {
    case inspection::KeyInView::kPresent:
      lines->Add("registry",
                 "the key exists in the 64-bit view only, which a 32-bit process does not see");
      break;
    case inspection::KeyInView::kAbsent:
      lines->Add("registry", "the key is not in the 64-bit view either");
      break;
    case inspection::KeyInView::kNoSuchView:
      lines->Add("registry", "the machine has a 32-bit registry only");
      break;
    case inspection::KeyInView::kUnknown:
      break;
  }
}

std::string ShapeText(const StringShape& shape) {
  std::string text =
      Count(shape.units, "unit") + (shape.terminated ? ", terminated" : ", not terminated");
  if (shape.units_after_nul != 0) {
    text += ", " + Count(shape.units_after_nul, "unit") + " after the NUL ignored";
  }
  if (shape.odd_size) {
    text += ", odd size: the last byte ignored";
  }
  return text;
}

std::string ValueText(const ValueFacts& value) {
  std::string text = value.name + ": ";
  if (value.status == platform::kSuccess) {
    text += TypeText(*value.type) + ", " + Count(*value.bytes, "byte");
    return text + (value.shape ? ", " + ShapeText(*value.shape)
                               : ": not REG_SZ, so the collector reads no further");
  }
  if (value.status == platform::kMoreData) {
    text += "too large: ";
    if (value.bytes) {
      text += Count(*value.bytes, "byte") + ", ";
    }
    return text + "more than the " + std::to_string(value.room) + " the collector reads (error " +
           std::to_string(value.status) + ")";
  }
  return text + StatusText(value.status);
}

std::string FolderText(const IniFileFacts& file) {
  std::string text = file.folder.empty() ? "(empty)" : Utf16ToUtf8(file.folder);
  switch (file.form.form) {
    case PathForm::kFull:
      break;
    case PathForm::kRelative:
      text += ": relative, resolved against ";
      if (file.form.from_process_folder) {
        text += "the process's current folder, " + Utf16ToUtf8(file.form.resolved_against);
      } else {
        text += Utf16ToUtf8(file.form.resolved_against) +
                ", as the native library resolves every relative path (a Windows process "
                "resolves it against its current folder)";
      }
      break;
    case PathForm::kNetwork:
      text += ": a network path";
      break;
    case PathForm::kDevice:
      text += ": a path in the device namespace";
      break;
  }
  return text;
}

std::string MissingText(const IniFileFacts& file) {
  const MissingPart& missing = *file.missing;
  const std::string part = Utf16ToUtf8(missing.part);
  switch (missing.kind) {
    case MissingKind::kTooLong:
      return "the path is " + Count(missing.part.size(), "unit") + " long, and no path of " +
             std::to_string(kFullPathLimit) + " units or more names a file";
    case MissingKind::kDeviceName:
      return file.form.form == PathForm::kDevice ? part + " names a device, not a folder"
                                                 : part + " is a device name, which no folder has";
    case MissingKind::kNoDrive:
      return "there is no drive " + part;
    case MissingKind::kNetworkNotRead:
      return part + " is a network share, and the native library reads no network paths";
    case MissingKind::kShareUnreachable:
      return "tried the network share " + part + ", which cannot be reached";
    case MissingKind::kFolderMissing:
      return "the folder " + part + " does not exist (" + Utf16ToUtf8(missing.parent) +
             " exists, without " + part.substr(part.find_last_of("\\/") + 1) + ")";
    case MissingKind::kNotAFolder:
      return part + " is not a folder";
    case MissingKind::kFileMissing:
      return "the folder " + Utf16ToUtf8(missing.parent) + " exists, without " + part;
  }
  return "";
}

std::string IniFileText(const IniFileFacts& file) {
  std::string text = Utf16ToUtf8(file.path) + ": ";
  switch (file.kind) {
    case inspection::PathKind::kFile:
      text += "found";
      if (!file.host_path.empty()) {
        text += " (" + file.host_path + ")";
      }
      return text;
    case inspection::PathKind::kFolder:
      return text + "not found: it is a folder";
    case inspection::PathKind::kOther:
      return text + "not found: not a regular file";
    case inspection::PathKind::kAbsent:
      break;
  }
  return text + "not found: " + MissingText(file);
}

std::string EmptyText(EmptyBecause why, const SettingFacts& setting) {
  const std::string section = "[" + setting.section + "]";
  switch (why) {
    case EmptyBecause::kNoFile:
      return "the default: no file";
    case EmptyBecause::kNoSection:
      return "the default: the file has no section " + section;
    case EmptyBecause::kUnreadable:
      return "the default: the file cannot be read" +
             (setting.read_error ? ": " + *setting.read_error : std::string());
    case EmptyBecause::kNoKey:
      return "the default: the section " + section + " has no key " + setting.key;
    case EmptyBecause::kEmptyValue:
      return "the key's value is empty";
  }
  return "";
}

std::string SettingText(const SettingFacts& setting) {
  std::string text = "[" + setting.section + "] " + setting.key + ": ";
  if (setting.empty_because) {
    return text + "empty, " + EmptyText(*setting.empty_because, setting);
  }
  text += setting.value + " (" + Count(setting.units, "unit");
  if (setting.full_units) {
    text += ", cut from " + std::string(setting.full_units_at_least ? "at least " : "") +
            std::to_string(*setting.full_units);
  }
  return text + ")";
}

void AddResult(const ResultFacts& result, TextLines* lines) {
  if (!result.set) {
    lines->Add("result",
               std::string("CreateStats(1) returns null: the collection ran out of memory") +
                   (result.platform_lacked_memory ? " (the platform said so)" : ""));
  } else if (result.items.empty()) {
    lines->Add("result", "no item: CreateStats(1) gives an empty set");
  }
  for (const ListedItem& item : result.items) {
    lines->Add("result", item.name + "=" + item.value);
  }
}

}  // namespace

std::string RenderExplanationText(const ExplanationFacts& facts) {
  TextLines lines;
  if (facts.registry) {
    AddRegistry(facts, &lines);
  }
  if (facts.value) {
    lines.Add("value", ValueText(*facts.value));
  }
  if (facts.ini_file) {
    lines.Add("folder", FolderText(*facts.ini_file));
    lines.Add("ini file", IniFileText(*facts.ini_file));
  }
  if (facts.setting) {
    lines.Add("setting", SettingText(*facts.setting));
  }
  if (facts.registry && facts.registry->closed) {
    lines.Add("registry", "key closed");
  }
  AddResult(facts.result, &lines);
  return lines.Text();
}

}  // namespace statsdump
