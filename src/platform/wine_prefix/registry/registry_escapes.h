// The quoted texts of a registry file: key names between [ and ], value names
// and strings between quotes. The file is UTF-8; Wine writes every unit
// outside printable ASCII as an escape: \\ \" \a \b \t \n \v \f \r \e, octal
// \0 to \377 (up to three digits) and \x followed by up to four hex digits.
// Any other escaped character stands for itself.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_ESCAPES_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_ESCAPES_H

namespace installstats::wine_prefix {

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
  // the end of the bytes.
  bool Next(char16_t* unit);

  bool Closed() const { return closed_; }
  const char* Position() const { return at_; }

 private:
  // Decodes the UTF-8 sequence at at_ (not at end_); false, skipping one
  // byte, when it is malformed.
  bool NextCodePoint(char32_t* code_point);

  const char* at_;
  const char* end_;
  char closing_;
  char16_t pending_low_surrogate_ = 0;
  bool closed_ = false;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_ESCAPES_H
