#include "platform/wine_prefix/registry/registry_key_value.h"

#include "platform/wine_prefix/registry/registry_value.h"

namespace installstats::wine_prefix {
namespace {

ValueLines FailureOf(LineReader::Got got) {
  return got == LineReader::Got::kNoMemory ? ValueLines::kNoMemory : ValueLines::kFailed;
}

}  // namespace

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

namespace {

// Reads one section's body into *text as ReadValueLines does, and tells
// whether its bytes are still those the pass read.
ValueLines ReadSection(LineReader* file, const SectionMark& section, const char16_t* name,
                       GrowableBuffer<char>* text, std::size_t* data) {
  if (!file->Seek(section.line)) {
    return ValueLines::kFailed;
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
    bool goes_on = file->Whole() && ValueLineGoesOn(file->Bytes(), file->Size(), continuation);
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
        return ValueLines::kNoMemory;
      }
    }
    continuation = goes_on;
  }
  if (got != LineReader::Got::kLine && got != LineReader::Got::kEnd) {
    return FailureOf(got);
  }
  return file->Digest() == section.digest ? ValueLines::kFound : ValueLines::kChanged;
}

}  // namespace

ValueLines ReadValueLines(LineReader* file, const GrowableBuffer<SectionMark>& sections,
                          const char16_t* name, GrowableBuffer<char>* text, std::size_t* data) {
  text->Clear();
  *data = SIZE_MAX;
  for (std::size_t s = 0; s < sections.Size(); ++s) {
    ValueLines read = ReadSection(file, sections[s], name, text, data);
    if (read != ValueLines::kFound) {
      return read;
    }
  }
  return *data == SIZE_MAX ? ValueLines::kAbsent : ValueLines::kFound;
}

platform::Status ReadKeyValue(LineReader* file, const FoundKey& key, const char16_t* value_name,
                              std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) {
  GrowableBuffer<char> text;
  std::size_t value_data = 0;
  switch (ReadValueLines(file, key.sections, value_name, &text, &value_data)) {
    case ValueLines::kFound:
      return ReadValueData(text.Data() + value_data, text.Data() + text.Size(), type, data, size);
    case ValueLines::kAbsent:
    case ValueLines::kFailed:
      return platform::kFileNotFound;
    case ValueLines::kChanged:
      return kKeyChanged;
    case ValueLines::kNoMemory:
      break;
  }
  return platform::kOutOfMemory;
}

}  // namespace installstats::wine_prefix
