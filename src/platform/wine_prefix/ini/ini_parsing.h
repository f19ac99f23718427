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
// Each line's units only add to a few facts about the line (is it
// bracketed, does its name match, where its value lies); the rules above are
// applied to those facts where the line ends. Memory stays constant however
// long the file or its lines are.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_INI_INI_PARSING_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_INI_INI_PARSING_H

#include <cstddef>
#include <cstdint>

namespace installstats::wine_prefix {

// Text with surrounding INI white space left out.
struct IniName {
  const char16_t* units = nullptr;
  std::size_t length = 0;
};

// What was found for the key.
struct IniValue {
  bool found = false;      // the key is there and has a value (maybe empty)
  std::size_t length = 0;  // the whole value's length in units
  char16_t first = 0;      // its first and last unit, when length is not 0
  char16_t last = 0;
};

class IniParser {
 public:
  // Looks for key in section, or with key null for the section alone. The
  // value's first capacity units are written to value as they come. The
  // names must outlive the parser.
  IniParser(const char16_t* section, const char16_t* key, char16_t* value, std::size_t capacity);

  // The next units of the text.
  void Feed(const char16_t* units, std::size_t count);
  // The end of the text.
  void Finish();
  // True once more text cannot change the result.
  bool Done() const { return phase_ == Phase::kDone; }
  // True while the rest of the current line cannot change the result: only
  // where it ends matters.
  bool IgnoringLine() const;
  // Whether the section was found: its line was read, or it is the empty
  // name of the lines before the first section.
  bool SectionFound() const { return section_found_; }
  // The result, once Done.
  const IniValue& Value() const { return value_; }

 private:
  enum class Phase : std::uint8_t { kSeekingSection, kInSection, kDone };

  // A name of the file compared with a query name as its units come: it
  // begins at its first non-blank unit, ends at its first NUL and before the
  // blank units that end it.
  struct NameMatch {
    void Put(char16_t unit, IniName query);
    // Whether the name ends after the units put so far.
    bool Matches(IniName query) const;
    std::size_t count = 0;
    std::size_t nul_at = SIZE_MAX;
    std::size_t non_blank_end = 0;
    bool prefix_equal = true;
  };
  // What the units of one line have shown so far.
  struct Line {
    bool started = false;    // a non-blank unit came
    bool bracketed = false;  // and it was '['
    // A bracketed line: whether it holds a ']', and whether the text before
    // the last one so far names the section searched.
    bool closed = false;
    bool header_matches = false;
    NameMatch header;
    // The text before the first '=', and whether that came.
    NameMatch name;
    bool has_equals = false;
    bool name_matches = false;
    // The value of the key searched, after the first '=': its units from the
    // first non-blank one to the first NUL.
    bool value_started = false;
    bool value_ended = false;
    std::size_t value_count = 0;
    std::size_t value_non_blank = 0;  // the count up to its last non-blank unit
    char16_t value_last = 0;
    char16_t value_last_non_blank = 0;
  };

  void Put(char16_t unit);
  void PutValueUnit(char16_t unit);
  void EndLine();
  // The rules of the file's lines, applied to what one line showed.
  void ApplyLineRule(const Line& line);

  IniName section_;
  IniName key_;
  bool section_only_;
  char16_t* value_units_;
  std::size_t capacity_;
  Phase phase_;
  bool section_found_;
  IniValue value_;
  Line line_;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_INI_INI_PARSING_H
