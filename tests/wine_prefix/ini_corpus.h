// INI files with the results that Wine's GetPrivateProfileStringW gives for
// them, shared by the stand-in's tests. Each case is one file and one read.
#ifndef INSTALLSTATS_TESTS_WINE_PREFIX_INI_CORPUS_H
#define INSTALLSTATS_TESTS_WINE_PREFIX_INI_CORPUS_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace ini_corpus {

struct IniCase {
  const char* name;
  std::string bytes;
  std::u16string section;
  std::u16string key;
  std::u16string expected;
  // The unit after the terminator is cleared too (quotes were dropped).
  bool clears_next = false;
  std::uint32_t buffer_units = 520;
  std::u16string default_text = u"";
  // Where the stand-in deliberately differs from Wine, what Wine gives.
  const char* wine_differs = nullptr;
};

// The file's text as UTF-16, little- or big-endian, after a byte-order mark.
std::string Utf16Le(const std::u16string& text, bool with_mark = true);
std::string Utf16Be(const std::u16string& text);

const std::vector<IniCase>& Cases();

// Test output names the case only.
inline void PrintTo(const IniCase& test, std::ostream* out) {
  *out << test.name;
}

}  // namespace ini_corpus

#endif  // INSTALLSTATS_TESTS_WINE_PREFIX_INI_CORPUS_H
