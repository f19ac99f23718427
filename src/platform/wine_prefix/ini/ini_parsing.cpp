#include "platform/wine_prefix/ini/ini_parsing.h"

#include <string>

#include "platform/wine_prefix/common/text.h"

namespace installstats::wine_prefix {
namespace {

bool IsLineEnd(char16_t unit) {
  return unit == u'\n' || unit == u'\r';
}

bool IsIniSpace(char16_t unit) {
  return unit == u' ' || (unit >= u'\t' && unit <= u'\r') || unit == 0x1A;
}

IniName TrimmedName(const char16_t* text) {
  IniName name;
  if (text == nullptr) {
    return name;
  }
  while (IsIniSpace(*text)) {
    ++text;
  }
  std::size_t length = std::char_traits<char16_t>::length(text);
  while (length != 0 && IsIniSpace(text[length - 1])) {
    --length;
  }
  name.units = text;
  name.length = length;
  return name;
}

}  // namespace

void IniParser::NameMatch::Put(char16_t unit, IniName query) {
  if (count == 0 && IsIniSpace(unit)) {
    return;  // the name has not begun
  }
  std::size_t index = count++;
  if (unit == 0 && nul_at == SIZE_MAX) {
    nul_at = index;
  }
  if (!IsIniSpace(unit)) {
    non_blank_end = index + 1;
  }
  if (prefix_equal && index < query.length) {
    prefix_equal = AsciiUpper(unit) == AsciiUpper(query.units[index]);
  }
}

bool IniParser::NameMatch::Matches(IniName query) const {
  std::size_t length = nul_at < non_blank_end ? nul_at : non_blank_end;
  return length == query.length && prefix_equal;
}

IniParser::IniParser(const char16_t* section, const char16_t* key, char16_t* value,
                     std::size_t capacity)
    : section_(TrimmedName(section)),
      key_(TrimmedName(key)),
      section_only_(key == nullptr),
      value_units_(value),
      capacity_(capacity),
      // The lines before the first section line form the section "".
      phase_(section_.length == 0 ? Phase::kInSection : Phase::kSeekingSection),
      section_found_(phase_ == Phase::kInSection) {
  if (section_found_ && section_only_) {
    phase_ = Phase::kDone;
  }
}

void IniParser::Feed(const char16_t* units, std::size_t count) {
  for (std::size_t i = 0; i < count && phase_ != Phase::kDone; ++i) {
    while (IgnoringLine() && i < count && !IsLineEnd(units[i])) {
      ++i;  // only where the line ends matters
    }
    if (i < count) {
      Put(units[i]);
    }
  }
}

void IniParser::Finish() {
  if (phase_ != Phase::kDone) {
    EndLine();
    phase_ = Phase::kDone;
  }
}

bool IniParser::IgnoringLine() const {
  if (!line_.started || line_.bracketed) {
    return false;  // it may yet name a section
  }
  return phase_ == Phase::kSeekingSection || (line_.has_equals && !line_.name_matches);
}

void IniParser::Put(char16_t unit) {
  if (IsLineEnd(unit)) {
    EndLine();
    return;
  }
  bool opening = !line_.started;
  if (opening) {
    if (IsIniSpace(unit)) {
      return;
    }
    line_.started = true;
    line_.bracketed = unit == u'[';
  }
  if (line_.bracketed && !opening) {
    // A section's name begins after its '['.
    if (unit == u']') {
      line_.closed = true;
      line_.header_matches = line_.header.Matches(section_);
    }
    line_.header.Put(unit, section_);
  }
  if (phase_ != Phase::kInSection || section_only_) {
    return;  // only section lines count
  }
  if (!line_.has_equals) {
    if (unit == u'=') {
      line_.has_equals = true;
      line_.name_matches = line_.name.Matches(key_);
    } else {
      line_.name.Put(unit, key_);
    }
  } else if (line_.name_matches) {
    PutValueUnit(unit);
  }
}

void IniParser::PutValueUnit(char16_t unit) {
  if (line_.value_ended || (!line_.value_started && IsIniSpace(unit))) {
    return;
  }
  line_.value_started = true;
  if (unit == 0) {
    // Trailing blanks before the NUL stay: the line was trimmed as a whole.
    line_.value_ended = true;
    line_.value_non_blank = line_.value_count;
    line_.value_last_non_blank = line_.value_last;
    return;
  }
  if (line_.value_count < capacity_) {
    value_units_[line_.value_count] = unit;
  }
  if (line_.value_count == 0) {
    value_.first = unit;
  }
  ++line_.value_count;
  line_.value_last = unit;
  if (!IsIniSpace(unit)) {
    line_.value_non_blank = line_.value_count;
    line_.value_last_non_blank = unit;
  }
}

void IniParser::EndLine() {
  if (line_.started) {
    ApplyLineRule(line_);
    line_ = Line();
  }
}

void IniParser::ApplyLineRule(const Line& line) {
  if (line.bracketed && line.closed) {
    if (phase_ == Phase::kInSection) {
      phase_ = Phase::kDone;  // the next section begins: the key is not there
    } else if (line.header_matches) {
      section_found_ = true;
      phase_ = section_only_ ? Phase::kDone : Phase::kInSection;
    }
    return;
  }
  if (phase_ != Phase::kInSection) {
    return;
  }
  if (line.has_equals ? line.name_matches : line.name.Matches(key_)) {
    // The first line of the key decides: a value, or none.
    value_.found = line.has_equals;
    value_.length = line.value_non_blank;
    value_.last = line.value_last_non_blank;
    phase_ = Phase::kDone;
  }
}

}  // namespace installstats::wine_prefix
