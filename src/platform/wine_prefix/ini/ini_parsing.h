// Finding one key of one section in the text of an INI file, line by line,
// as Wine's profile reader does:
// - Lines end at CR or LF. White space is TAB, LF, VT, FF, CR, SUB (0x1A) and
//   space; nothing else, not even U+00A0.
// - A line whose first non-blank unit is '[' and that holds a ']' names a
//   section: the text up to the last ']', trimmed; what follows is ignored.
//   A '[' line without ']' is an ordinary key line.
// - Other lines are keys: the text before the first '=' is the name, the text
//   after it the value, both trimmed. A line without '=' is a key that has no
//   value. There are no comments: ";x=1" is the key ";x".
// - Lines before the first section belong to a section with the empty name.
// - Names and values end at their first NUL (trimming sees the whole line).
// - Names match when equal but for the case of ASCII letters; no other
//   letters are folded. The query's names are trimmed as the file's are.
// - Only the first section of a name is searched, and in it the first key
//   of the name counts.
// Memory stays constant however long the file or its lines are.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_INI_INI_PARSING_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_INI_INI_PARSING_H

#include <cstddef>
#include <cstdint>

namespace installstats::wine_prefix {

// True for the units that the profile reader trims.
bool IsIniSpace(char16_t unit);

// Text with surrounding INI white space left out.
struct IniName {
  const char16_t* units = nullptr;
  std::size_t length = 0;
};
// The NUL-terminated text, trimmed.
IniName TrimmedIniName(const char16_t* text);

// What was found for the key.
struct IniValue {
  bool found = false;      // the key is there and has a value (maybe empty)
  std::size_t length = 0;  // the whole value's length in units
  char16_t first = 0;      // its first and last unit, when length is not 0
  char16_t last = 0;
};

// A name of the file being compared with a query name as its units come:
// it begins at its first non-blank unit, ends at its first NUL and before
// the blank units that end it.
struct IniNameMatch {
  void Reset();
  void Put(char16_t unit, IniName query);
  // The name ends after the units put so far.
  bool Matches(IniName query) const;
  std::size_t count = 0;
  std::size_t nul_at = SIZE_MAX;
  std::size_t non_blank_end = 0;
  bool started = false;
  bool prefix_equal = true;
};

class IniParser {
 public:
  // The value's first capacity units are written to value as they come;
  // capacity is at least 1. The names must outlive the parser.
  IniParser(IniName section, IniName key, char16_t* value, std::size_t capacity);

  // The next units of the text.
  void Feed(const char16_t* units, std::size_t count);
  // The end of the text.
  void Finish();
  // True once more text cannot change the result.
  bool Done() const { return phase_ == Phase::kDone; }
  // True while the rest of the current line cannot change the result: only
  // where it ends matters.
  bool IgnoringLine() const { return line_ == Line::kIgnored; }
  // The result, once Done.
  const IniValue& Value() const { return value_; }

 private:
  enum class Phase : std::uint8_t { kSeekingSection, kInSection, kDone };
  enum class Line : std::uint8_t { kStart, kIgnored, kHeader, kKeyName, kValue };

  void Put(char16_t unit);
  // Begins a line at its first non-blank unit; true when the unit is to be
  // read as part of the line.
  bool StartLine(char16_t unit);
  void PutValueUnit(char16_t unit);
  void EndLine();

  IniName section_;
  IniName key_;
  char16_t* value_units_;
  std::size_t capacity_;
  IniValue value_;
  Phase phase_;
  Line line_ = Line::kStart;

  // The section or key name of the line.
  IniNameMatch name_;
  // A section line names the text before its last ']': whether that matched,
  // as of the last ']' so far.
  bool has_close_bracket_ = false;
  bool header_matches_ = false;
  // A key line that began with '[': it is a section line after all if a ']'
  // follows anywhere in it.
  bool key_line_is_bracketed_ = false;
  bool key_matches_ = false;
  // The value of the key line that matches.
  bool value_started_ = false;
  bool value_ended_by_nul_ = false;
  std::size_t value_count_ = 0;
  std::size_t value_non_blank_count_ = 0;
  char16_t value_last_ = 0;
  char16_t value_last_non_blank_ = 0;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_INI_INI_PARSING_H
