#include "platform/wine_prefix/registry/registry_value_name.h"

#include "platform/wine_prefix/common/name_case.h"
#include "platform/wine_prefix/common/text.h"
#include "platform/wine_prefix/registry/registry_escapes.h"

namespace installstats::wine_prefix {
namespace {

// An escape or a UTF-8 sequence is at most this long: a unit decoded closer
// than this to the end of a line's known bytes may still change.
constexpr std::ptrdiff_t kLongestSequence = 8;

enum class Match { kNo, kYes, kUnknown };

char16_t Fold(char16_t unit) {
  if (unit < 0x80) {
    return AsciiUpper(unit);
  }
  return UpcaseUnit(unit);
}

Match Matches(const char* line, const char* end, bool whole, const char16_t* name) {
  const char* at = SkipBlanks(line, end);
  if (at == end) {
    return whole ? Match::kNo : Match::kUnknown;
  }
  if (*at == '@') {
    if (name[0] != 0) {
      return Match::kNo;
    }
    ++at;
  } else if (*at == '"') {
    EscapedText text(at + 1, end, '"');
    std::size_t i = 0;
    char16_t unit = 0;
    for (;;) {
      bool more = text.Next(&unit);
      if (!whole && end - text.Position() < kLongestSequence) {
        return Match::kUnknown;
      }
      if (!more) {
        break;
      }
      if (name[i] == 0 || Fold(unit) != Fold(name[i])) {
        return Match::kNo;
      }
      ++i;
    }
    if (!text.Closed() || name[i] != 0) {
      return Match::kNo;
    }
    at = text.Position();
  } else {
    return Match::kNo;
  }
  at = SkipBlanks(at, end);
  if (at == end) {
    return whole ? Match::kNo : Match::kUnknown;
  }
  return *at == '=' ? Match::kYes : Match::kNo;
}

}  // namespace

LineReader::Got IsValueLine(LineReader* lines, const char16_t* name, bool* named) {
  for (;;) {
    Match match = Matches(lines->Bytes(), lines->Bytes() + lines->Size(), lines->Whole(), name);
    if (match != Match::kUnknown) {
      *named = match == Match::kYes;
      return LineReader::Got::kLine;
    }
    LineReader::Got got = lines->KeepWhole();
    if (got != LineReader::Got::kLine) {
      return got;
    }
  }
}

}  // namespace installstats::wine_prefix
