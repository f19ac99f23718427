// The quoted texts of a registry file: key names between [ and ], value names
// and strings between quotes. The file is UTF-8; Wine writes every unit
// outside printable ASCII as an escape: \\ \" \a \b \t \n \v \f \r \e, octal
// \0 to \377 (up to three digits) and \x followed by up to four hex digits.
// Any other escaped character stands for itself.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_ESCAPES_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_ESCAPES_H

#include "platform/wine_prefix/common/name_case.h"
#include "platform/wine_prefix/common/text.h"

namespace installstats::wine_prefix {

// A unit folded as Wine compares key and value names; plain ASCII, nearly
// every unit of a file, is folded without the search of Wine's table.
inline char16_t FoldUnit(char16_t unit) {
  return unit < 0x80 ? AsciiUpper(unit) : UpcaseUnit(unit);
}

// The value of a hex digit of either case, or -1 for any other character.
int HexValue(char c);

// Reads the UTF-16 units of one text, from just after its opening character
// up to the unescaped closing one.
class EscapedText {
 public:
  EscapedText(const char* at, const char* end, char closing)
      : at_(at), end_(end), closing_(closing) {}

  // Sets *unit to the next unit and returns true; false at the closing
  // character (then Closed() is true and Position() is just after it) or at
  // the end of the bytes. Printable ASCII, nearly every byte of a file,
  // stands for itself and is taken here.
  bool Next(char16_t* unit) {
    if (!closed_ && pending_low_surrogate_ == 0 && at_ < end_ && *at_ >= 0x20 && *at_ < 0x7F &&
        *at_ != '\\' && *at_ != closing_) {
      *unit = static_cast<char16_t>(*at_++);
      return true;
    }
    return NextDecoded(unit);
  }

  bool Closed() const { return closed_; }
  const char* Position() const { return at_; }

 private:
  bool NextDecoded(char16_t* unit);
  // Decodes the UTF-8 sequence at at_ (not at end_); false, skipping it,
  // when it is malformed.
  bool NextCodePoint(char32_t* code_point);

  const char* at_;
  const char* end_;
  char closing_;
  char16_t pending_low_surrogate_ = 0;
  bool closed_ = false;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_ESCAPES_H
