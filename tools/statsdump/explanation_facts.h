// The facts of one explanation, step by step, as the collector's calls and
// the explanation's own look-ups gave them: one set of facts that the text
// and the JSON renderers both print. A step the collector did not reach is
// an empty std::optional; so is a fact that does not apply.
#ifndef STATSDUMP_EXPLANATION_FACTS_H
#define STATSDUMP_EXPLANATION_FACTS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "item_listing.h"
#include "path_form.h"
#include "platform/inspection.h"
#include "platform/platform.h"

namespace statsdump {

namespace inspection = installstats::platform::inspection;

// The collector's opening of the product's key.
struct RegistryFacts {
  std::string key;  // HKEY_LOCAL_MACHINE\..., UTF-8
  installstats::platform::Status status = installstats::platform::kSuccess;
  // Whether the key is in the 64-bit view, looked up when it was absent.
  std::optional<inspection::KeyInView> in_64_bit_view;
  bool closed = false;
};

// How the collector reads REG_SZ data: whole units up to the first NUL.
struct StringShape {
  std::size_t units = 0;
  bool terminated = false;
  std::size_t units_after_nul = 0;  // stored after the terminator, ignored
  bool odd_size = false;            // the last byte, half a unit, ignored
};

// The query of the value that names the data folder.
struct ValueFacts {
  std::string name;
  installstats::platform::Status status = installstats::platform::kSuccess;
  std::optional<std::uint32_t> type;   // on success
  std::optional<std::uint32_t> bytes;  // stored, or the full size when too large
  std::uint32_t room = 0;              // the bytes the collector reads at most
  std::optional<StringShape> shape;    // for REG_SZ
};

// The INI file's path as the collector made it, and whether it names a file.
struct IniFileFacts {
  std::u16string folder;  // the data folder, the path without the file's name
  std::u16string path;
  PathFacts form;
  inspection::PathKind kind = inspection::PathKind::kAbsent;
  std::string host_path;               // natively, the host's file found; else ""
  std::optional<MissingPart> missing;  // when kind is kAbsent
};

enum class EmptyBecause { kNoFile, kNoSection, kUnreadable, kNoKey, kEmptyValue };

// The INI read of the setting.
struct SettingFacts {
  std::string section;
  std::string key;
  std::string value;
  std::size_t units = 0;
  // When the read filled the buffer: whether the setting was longer, and its
  // length from a read with more room (at least that much when that filled too).
  std::optional<bool> cut;
  std::optional<std::uint32_t> full_units;
  bool full_units_at_least = false;
  std::optional<EmptyBecause> empty_because;  // when the text read is empty
  // kUnreadable: the platform's words for why the file cannot be read.
  std::optional<std::string> read_error;
};

struct ResultFacts {
  bool set = false;  // CreateStats(1) gives a set
  std::vector<ListedItem> items;
  bool platform_lacked_memory = false;  // a status said so
};

struct ExplanationFacts {
  inspection::RegistrySource source;
  inspection::PathRules path_rules;
  std::optional<RegistryFacts> registry;
  std::optional<ValueFacts> value;
  std::optional<IniFileFacts> ini_file;
  std::optional<SettingFacts> setting;
  ResultFacts result;
};

// The renderers: lines of "topic     text", and one JSON object of format 1
// (statsdump.1 describes every field).
std::string RenderExplanationText(const ExplanationFacts& facts);
std::string RenderExplanationJson(const ExplanationFacts& facts);

// The name of a status the collector can meet ("absent"), or null.
const char* StatusName(installstats::platform::Status status);
// The registry type's name ("REG_SZ"), or "type N".
std::string TypeText(std::uint32_t type);

}  // namespace statsdump

#endif  // STATSDUMP_EXPLANATION_FACTS_H
