// The explanation as one JSON object of format 1. Every object has the same
// members in every case, each always of one JSON type or null: null for a
// step the collector did not reach, a fact that does not apply or a view
// that does not exist. statsdump.1 describes every member; a change to the
// shape takes a new format number.
#include <optional>
#include <string>

#include "explanation_facts.h"
#include "item_listing.h"
#include "json_object.h"
#include "utf16_to_utf8.h"

namespace statsdump {
namespace {

namespace platform = installstats::platform;

constexpr int kFormat = 1;

// A native-only text: null where the platform has none.
std::optional<std::string> NativeText(bool is_file, const char* text) {
  return is_file ? std::optional<std::string>(text) : std::nullopt;
}
std::optional<bool> NativeFact(bool is_file, bool fact) {
  return is_file ? std::optional<bool>(fact) : std::nullopt;
}

JsonObject SourceJson(const inspection::RegistrySource& source) {
  const bool named = source.is_file && source.named_by != nullptr;
  JsonObject json;
  json.Set("prefix_named_by", named ? source.named_by : nullptr);
  json.Set("prefix", NativeText(named, source.prefix));
  json.Set("prefix_exists", NativeFact(source.is_file, source.prefix_exists));
  json.Set("system_reg", NativeText(named, source.file));
  json.Set("system_reg_readable", NativeFact(source.is_file, source.file_readable));
  json.Set("win64", NativeFact(source.file_readable, source.win64));
  json.Set("wineserver_folder", NativeText(source.server_folder[0] != '\0', source.server_folder));
  json.Set("wineserver_running", NativeFact(source.is_file, source.server_running));
  json.Set("system_reg_error", NativeText(source.file_error[0] != '\0', source.file_error));
  return json;
}

std::optional<JsonObject> RegistryJson(const std::optional<RegistryFacts>& registry) {
  if (!registry) {
    return std::nullopt;
  }
  JsonObject json;
  json.Set("key", registry->key);
  json.Set("view", "32-bit");
  json.Set("status", registry->status);
  json.Set("status_name", StatusName(registry->status));
  json.Set("opened", registry->status == platform::kSuccess);
  std::optional<bool> has_view;
  std::optional<bool> in_view;
  if (registry->in_64_bit_view) {
    switch (*registry->in_64_bit_view) {
      case inspection::KeyInView::kPresent:
      case inspection::KeyInView::kAbsent:
        has_view = true;
        in_view = *registry->in_64_bit_view == inspection::KeyInView::kPresent;
        break;
      case inspection::KeyInView::kNoSuchView:
        has_view = false;
        break;
      case inspection::KeyInView::kUnknown:
        break;
    }
  }
  json.Set("has_64_bit_view", has_view);
  json.Set("in_64_bit_view", in_view);
  json.Set("closed", registry->closed);
  return json;
}

std::optional<JsonObject> ValueJson(const std::optional<ValueFacts>& value) {
  if (!value) {
    return std::nullopt;
  }
  const std::optional<StringShape>& shape = value->shape;
  JsonObject json;
  json.Set("name", value->name);
  json.Set("status", value->status);
  json.Set("status_name", StatusName(value->status));
  json.Set("type", value->type ? std::optional<std::string>(TypeText(*value->type)) : std::nullopt);
  json.Set("bytes", value->bytes);
  json.Set("room", value->room);
  json.Set("units", shape ? std::optional<std::size_t>(shape->units) : std::nullopt);
  json.Set("terminated", shape ? std::optional<bool>(shape->terminated) : std::nullopt);
  json.Set("units_after_nul",
           shape ? std::optional<std::size_t>(shape->units_after_nul) : std::nullopt);
  json.Set("odd_size", shape ? std::optional<bool>(shape->odd_size) : std::nullopt);
  return json;
}

const char* FormName(PathForm form) {
  switch (form) {
    case PathForm::kFull:
      return "full";
    case PathForm::kRelative:
      return "relative";
    case PathForm::kNetwork:
      return "network";
    case PathForm::kDevice:
      return "device";
  }
  return "full";
}

std::optional<JsonObject> FolderJson(const std::optional<IniFileFacts>& file) {
  if (!file) {
    return std::nullopt;
  }
  const bool relative = file->form.form == PathForm::kRelative;
  JsonObject json;
  json.Set("path", Utf16ToUtf8(file->folder));
  json.Set("form", FormName(file->form.form));
  json.Set("resolved_against",
           relative ? std::optional<std::string>(Utf16ToUtf8(file->form.resolved_against))
                    : std::nullopt);
  json.Set("from_process_folder",
           relative ? std::optional<bool>(file->form.from_process_folder) : std::nullopt);
  return json;
}

const char* KindName(inspection::PathKind kind) {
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

const char* MissingName(MissingKind kind) {
  switch (kind) {
    case MissingKind::kTooLong:
      return "too long";
    case MissingKind::kDeviceName:
      return "device name";
    case MissingKind::kNoDrive:
      return "no drive";
    case MissingKind::kNetworkNotRead:
      return "network not read";
    case MissingKind::kShareUnreachable:
      return "share unreachable";
    case MissingKind::kFolderMissing:
      return "folder missing";
    case MissingKind::kNotAFolder:
      return "not a folder";
    case MissingKind::kFileMissing:
      return "file missing";
  }
  return "file missing";
}

std::optional<JsonObject> IniFileJson(const std::optional<IniFileFacts>& file,
                                      const inspection::RegistrySource& source) {
  if (!file) {
    return std::nullopt;
  }
  const std::optional<MissingPart>& missing = file->missing;
  const bool has_parent = missing && (missing->kind == MissingKind::kFolderMissing ||
                                      missing->kind == MissingKind::kFileMissing);
  JsonObject json;
  json.Set("path", Utf16ToUtf8(file->path));
  json.Set("full_path", Utf16ToUtf8(file->form.full_path));
  json.Set("full_path_units", file->form.full_path.size());
  json.Set("kind", KindName(file->kind));
  json.Set("found", file->kind == inspection::PathKind::kFile);
  json.Set("host_path",
           NativeText(source.is_file && !file->host_path.empty(), file->host_path.c_str()));
  json.Set("missing", missing ? MissingName(missing->kind) : nullptr);
  json.Set("missing_part", missing && missing->kind != MissingKind::kTooLong
                               ? std::optional<std::string>(Utf16ToUtf8(missing->part))
                               : std::nullopt);
  json.Set("existing_folder",
           has_parent ? std::optional<std::string>(Utf16ToUtf8(missing->parent)) : std::nullopt);
  return json;
}

const char* EmptyName(EmptyBecause why) {
  switch (why) {
    case EmptyBecause::kNoFile:
      return "no file";
    case EmptyBecause::kNoSection:
      return "no section";
    case EmptyBecause::kUnreadable:
      return "unreadable";
    case EmptyBecause::kNoKey:
      return "no key";
    case EmptyBecause::kEmptyValue:
      return "empty value";
  }
  return "unreadable";
}

std::optional<JsonObject> SettingJson(const std::optional<SettingFacts>& setting) {
  if (!setting) {
    return std::nullopt;
  }
  JsonObject json;
  json.Set("section", setting->section);
  json.Set("key", setting->key);
  json.Set("value", setting->value);
  json.Set("units", setting->units);
  json.Set("cut", setting->cut);
  json.Set("full_units", setting->full_units);
  json.Set("full_units_at_least",
           setting->full_units ? std::optional<bool>(setting->full_units_at_least) : std::nullopt);
  json.Set("empty_because", setting->empty_because ? EmptyName(*setting->empty_because) : nullptr);
  json.Set("read_error", setting->read_error);
  return json;
}

JsonObject ResultJson(const ResultFacts& result) {
  JsonObject json;
  json.Set("set", result.set);
  if (result.set) {
    std::string items = FormatItemsAsJson(result.items, 4);
    items.pop_back();  // the listing's closing newline
    json.SetRendered("items", items);
  } else {
    json.Set("items", nullptr);
  }
  json.Set("why", result.set ? nullptr : "lack of memory");
  return json;
}

}  // namespace

std::string RenderExplanationJson(const ExplanationFacts& facts) {
  JsonObject json;
  json.Set("format", kFormat);
  json.Set("mode", 1);
  json.Set("source", SourceJson(facts.source));
  json.Set("registry", RegistryJson(facts.registry));
  json.Set("value", ValueJson(facts.value));
  json.Set("folder", FolderJson(facts.ini_file));
  json.Set("ini_file", IniFileJson(facts.ini_file, facts.source));
  json.Set("setting", SettingJson(facts.setting));
  json.Set("result", ResultJson(facts.result));
  return json.Render() + "\n";
}

}  // namespace statsdump
