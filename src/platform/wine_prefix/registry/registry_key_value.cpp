#include "platform/wine_prefix/registry/registry_key_value.h"

#include <string>

#include "platform/wine_prefix/registry/registry_value.h"

namespace installstats::wine_prefix {
namespace {

// The longest value name Wine's query finds; a longer one names no value,
// though its loader keeps such names.
constexpr std::size_t kLongestValueName = 16383;

// Reads one section's body, keeping the value named name (its line and the
// lines its data goes on over, joined by newlines) in *text and where its
// data starts (after '=') in *data, so that a value named twice is read from
// its later line; tells whether the section's bytes are still those the pass
// read.
RegistryResult ReadSection(LineReader* file, const SectionMark& section, const char16_t* name,
                           GrowableBuffer<char>* text, std::size_t* data) {
  if (!file->Seek(section.line)) {
    return RegistryResult::kUnreadable;
  }
  file->StartDigest();
  LineReader::Got got = file->Next();  // the section line
  // Whether the line is data that the line before goes on over, and whether
  // it belongs to the value asked for.
  bool continuation = false;
  bool kept = false;
  while (got == LineReader::Got::kLine) {
    got = file->Next();
    bool section_line = false;
    if (got == LineReader::Got::kLine) {
      got = IsSectionLine(file, &section_line);
    }
    if (got != LineReader::Got::kLine || (section_line && !continuation)) {
      break;
    }
    bool goes_on = LineGoesOn(file, continuation);
    if (!continuation) {
      const char* value_data = nullptr;
      got = MatchValueLine(file, name, &kept, &value_data);
      if (got == LineReader::Got::kLine && kept) {
        *data = static_cast<std::size_t>(value_data - file->Bytes());
        text->Clear();
      }
    }
    if (got == LineReader::Got::kLine && kept) {
      got = file->KeepWhole();
      if (got == LineReader::Got::kLine &&
          ((continuation && !text->Push('\n')) || !text->Append(file->Bytes(), file->Size()))) {
        return RegistryResult::kNoMemory;
      }
    }
    continuation = goes_on;
  }
  if (got != LineReader::Got::kLine && got != LineReader::Got::kEnd) {
    return FailureOf(got);
  }
  return file->Digest() == section.digest ? RegistryResult::kFound : RegistryResult::kChanged;
}

}  // namespace

bool LineGoesOn(LineReader* file, bool continuation) {
  return file->Whole() && file->HoldsBackslash() &&
         ValueLineGoesOn(file->Bytes(), file->Size(), continuation);
}

LineReader::Got MatchValueLine(LineReader* file, const char16_t* name, bool* named,
                               const char** data) {
  for (;;) {
    NameMatch match =
        MatchValueName(file->Bytes(), file->Bytes() + file->Size(), file->Whole(), name, data);
    if (match != NameMatch::kUnknown) {
      *named = match == NameMatch::kYes;
      return LineReader::Got::kLine;
    }
    LineReader::Got got = file->KeepWhole();
    if (got != LineReader::Got::kLine) {
      return got;
    }
  }
}

RegistryResult ReadKeyValue(LineReader* file, const FoundKey& key, const char16_t* value_name,
                            std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) {
  if (std::char_traits<char16_t>::length(value_name) > kLongestValueName) {
    return RegistryResult::kAbsent;
  }
  // The key's sections in file order, each read whole to check its digest.
  GrowableBuffer<char> text;
  std::size_t value_data = SIZE_MAX;
  for (std::size_t s = 0; s < key.sections.Size(); ++s) {
    RegistryResult read = ReadSection(file, key.sections[s], value_name, &text, &value_data);
    if (read != RegistryResult::kFound) {
      return read;
    }
  }
  return value_data == SIZE_MAX
             ? RegistryResult::kAbsent
             : ReadValueData(text.Data() + value_data, text.Data() + text.Size(), type, data, size);
}

}  // namespace installstats::wine_prefix
