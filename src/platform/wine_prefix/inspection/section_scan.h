// Whether the text of an INI file has a section of a given name, with the
// section lines read as the stand-in's INI read reads them
// (ini_parsing.h: a line whose first non-blank unit is '[' and that holds a ']'
// names the trimmed text up to its last ']'; names end at their first NUL
// and match but for the case of ASCII letters).
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_INSPECTION_SECTION_SCAN_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_INSPECTION_SECTION_SCAN_H

#include <cstddef>

#include "platform/wine_prefix/ini/ini_parsing.h"

namespace installstats::wine_prefix {

class SectionScan {
 public:
  // section (NUL-terminated) must outlive the scan.
  explicit SectionScan(const char16_t* section);

  // The next units of the text, in pieces of any size.
  void Feed(const char16_t* units, std::size_t count);
  // The end of the text.
  void Finish();
  bool Found() const { return found_; }

 private:
  void Put(char16_t unit);
  void EndLine();

  IniName query_;
  bool found_ = false;

  enum class Line { kStart, kHeader, kOther } line_ = Line::kStart;
  // The header's name so far, and whether the text before the last ']' so
  // far is the query.
  IniNameMatch name_;
  bool matches_at_bracket_ = false;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_INSPECTION_SECTION_SCAN_H
