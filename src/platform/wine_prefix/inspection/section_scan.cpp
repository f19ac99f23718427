#include "platform/wine_prefix/inspection/section_scan.h"

#include "platform/wine_prefix/common/text.h"
#include "platform/wine_prefix/ini/ini_parsing.h"

namespace installstats::wine_prefix {

SectionScan::SectionScan(const char16_t* section) {
  IniName name = TrimmedIniName(section);
  query_ = name.units;
  query_length_ = name.length;
}

void SectionScan::Feed(const char16_t* units, std::size_t count) {
  for (std::size_t i = 0; i < count && !found_; ++i) {
    Put(units[i]);
  }
}

void SectionScan::Finish() {
  if (!found_) {
    EndLine();
  }
}

void SectionScan::Put(char16_t unit) {
  if (unit == u'\r' || unit == u'\n') {
    EndLine();
    return;
  }
  switch (line_) {
    case Line::kStart:
      if (!IsIniSpace(unit)) {
        line_ = unit == u'[' ? Line::kHeader : Line::kOther;
      }
      return;
    case Line::kOther:
      return;
    case Line::kHeader:
      break;
  }
  if (unit == u']') {
    std::size_t end = nul_at_ < non_blank_end_ ? nul_at_ : non_blank_end_;
    matches_at_bracket_ = end == query_length_ && first_mismatch_ >= query_length_;
  }
  if (!started_) {
    if (IsIniSpace(unit)) {
      return;
    }
    started_ = true;
  }
  std::size_t index = count_++;
  if (unit == u'\0' && nul_at_ == static_cast<std::size_t>(-1)) {
    nul_at_ = index;
  }
  if (!IsIniSpace(unit)) {
    non_blank_end_ = count_;
  }
  if (index < query_length_ && first_mismatch_ == static_cast<std::size_t>(-1) &&
      AsciiUpper(unit) != AsciiUpper(query_[index])) {
    first_mismatch_ = index;
  }
}

void SectionScan::EndLine() {
  if (line_ == Line::kHeader && matches_at_bracket_) {
    found_ = true;
  }
  line_ = Line::kStart;
  started_ = false;
  count_ = 0;
  nul_at_ = static_cast<std::size_t>(-1);
  non_blank_end_ = 0;
  first_mismatch_ = static_cast<std::size_t>(-1);
  matches_at_bracket_ = false;
}

}  // namespace installstats::wine_prefix
