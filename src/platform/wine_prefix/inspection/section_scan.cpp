#include "platform/wine_prefix/inspection/section_scan.h"

#include "platform/wine_prefix/ini/ini_parsing.h"

namespace installstats::wine_prefix {

SectionScan::SectionScan(const char16_t* section) : query_(TrimmedIniName(section)) {}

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
    matches_at_bracket_ = name_.Matches(query_);
  }
  name_.Put(unit, query_);
}

void SectionScan::EndLine() {
  if (line_ == Line::kHeader && matches_at_bracket_) {
    found_ = true;
  }
  line_ = Line::kStart;
  name_.Reset();
  matches_at_bracket_ = false;
}

}  // namespace installstats::wine_prefix
