#include "platform/wine_prefix/registry/registry_section_line.h"

#include <cstring>

#include "platform/wine_prefix/common/name_case.h"

namespace installstats::wine_prefix {

bool SectionName::Next(char16_t* unit) {
  // Most names are plain ASCII with doubled backslashes between components:
  // those bytes are read directly, and the rest of the name, from the first
  // other byte on, through EscapedText.
  if (!escaped_text_) {
    if (at_ < end_) {
      char c = *at_;
      if (c == ']') {
        ++at_;
        closed_ = true;
        return false;
      }
      if (c >= 0x20 && c < 0x7F && c != '\\') {
        ++at_;
        *unit = c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 0x20) : static_cast<char16_t>(c);
        return true;
      }
      if (c == '\\' && end_ - at_ >= 2 && at_[1] == '\\') {
        at_ += 2;
        *unit = u'\\';
        return true;
      }
    }
    escaped_ = EscapedText(at_, end_, ']');
    escaped_text_ = true;
  }
  if (escaped_.Next(unit)) {
    *unit = UpcaseUnit(*unit);
    return true;
  }
  closed_ = escaped_.Closed();
  return false;
}

}  // namespace installstats::wine_prefix
