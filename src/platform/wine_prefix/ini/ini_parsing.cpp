#include "platform/wine_prefix/ini/ini_parsing.h"

#include <string>

#include "platform/wine_prefix/common/text.h"

namespace installstats::wine_prefix {
namespace {

bool IsLineEnd(char16_t unit) {
  return unit == u'\n' || unit == u'\r';
}

}  // namespace

bool IsIniSpace(char16_t unit) {
  return unit == u' ' || (unit >= u'\t' && unit <= u'\r') || unit == 0x1A;
}

IniName TrimmedIniName(const char16_t* text) {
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

void IniNameMatch::Reset() {
  *this = IniNameMatch();
}

void IniNameMatch::Put(char16_t unit, IniName query) {
  if (!started) {
    if (IsIniSpace(unit)) {
      return;
    }
    started = true;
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

bool IniNameMatch::Matches(IniName query) const {
  std::size_t length = nul_at < non_blank_end ? nul_at : non_blank_end;
  return length == query.length && prefix_equal;
}

IniParser::IniParser(IniName section, IniName key, char16_t* value, std::size_t capacity)
    : section_(section),
      key_(key),
      value_units_(value),
      capacity_(capacity),
      // The lines before the first section line form the section "".
      phase_(section.length == 0 ? Phase::kInSection : Phase::kSeekingSection) {}

void IniParser::Feed(const char16_t* units, std::size_t count) {
  for (std::size_t i = 0; i < count && phase_ != Phase::kDone; ++i) {
    Put(units[i]);
  }
}

void IniParser::Finish() {
  if (phase_ != Phase::kDone) {
    EndLine();
    phase_ = Phase::kDone;
  }
}

void IniParser::Put(char16_t unit) {
  if (IsLineEnd(unit)) {
    EndLine();
    return;
  }
  if (line_ == Line::kStart) {
    if (IsIniSpace(unit) || !StartLine(unit)) {
      return;
    }
  }
  switch (line_) {
    case Line::kStart:
    case Line::kIgnored:
      break;
    case Line::kHeader:
      if (unit == u']') {
        has_close_bracket_ = true;
        header_matches_ = name_.Matches(section_);
      }
      name_.Put(unit, section_);
      break;
    case Line::kKeyName:
      if (unit == u']') {
        has_close_bracket_ = true;
      }
      if (unit == u'=') {
        key_matches_ = name_.Matches(key_);
        line_ = Line::kValue;
      } else {
        name_.Put(unit, key_);
      }
      break;
    case Line::kValue:
      if (unit == u']') {
        has_close_bracket_ = true;
      }
      if (key_matches_) {
        PutValueUnit(unit);
      }
      break;
  }
}

bool IniParser::StartLine(char16_t unit) {
  name_.Reset();
  has_close_bracket_ = false;
  header_matches_ = false;
  key_line_is_bracketed_ = unit == u'[';
  key_matches_ = false;
  value_started_ = false;
  value_ended_by_nul_ = false;
  value_count_ = 0;
  value_non_blank_count_ = 0;
  if (phase_ == Phase::kSeekingSection) {
    // Keys are of no interest until the section is found; a section line's
    // name begins after its '['.
    line_ = key_line_is_bracketed_ ? Line::kHeader : Line::kIgnored;
    return false;
  }
  // The unit is the first of the key's name, or the '=' after an empty one.
  line_ = Line::kKeyName;
  return true;
}

void IniParser::PutValueUnit(char16_t unit) {
  if (value_ended_by_nul_) {
    return;
  }
  if (!value_started_) {
    if (IsIniSpace(unit)) {
      return;
    }
    value_started_ = true;
  }
  if (unit == 0) {
    // Trailing blanks before the NUL stay: the line was trimmed as a whole.
    value_ended_by_nul_ = true;
    value_non_blank_count_ = value_count_;
    value_last_non_blank_ = value_last_;
    return;
  }
  if (value_count_ < capacity_) {
    value_units_[value_count_] = unit;
  }
  if (value_count_ == 0) {
    value_.first = unit;
  }
  ++value_count_;
  value_last_ = unit;
  if (!IsIniSpace(unit)) {
    value_non_blank_count_ = value_count_;
    value_last_non_blank_ = unit;
  }
}

void IniParser::EndLine() {
  Line line = line_;
  line_ = Line::kStart;
  switch (line) {
    case Line::kStart:
    case Line::kIgnored:
      return;
    case Line::kHeader:
      if (has_close_bracket_ && header_matches_) {
        phase_ = Phase::kInSection;
      }
      return;
    case Line::kKeyName:
    case Line::kValue:
      break;
  }
  if (key_line_is_bracketed_ && has_close_bracket_) {
    // The next section begins: the key is not in the one searched.
    phase_ = Phase::kDone;
    return;
  }
  if (line == Line::kKeyName) {
    if (name_.Matches(key_)) {
      phase_ = Phase::kDone;  // the key is there without a value
    }
    return;
  }
  if (key_matches_) {
    value_.found = true;
    value_.length = value_non_blank_count_;
    value_.last = value_last_non_blank_;
    phase_ = Phase::kDone;
  }
}

}  // namespace installstats::wine_prefix
