#include "platform/wine_prefix/registry/registry_value.h"

#include <cstring>

#include "platform/wine_prefix/common/text.h"
#include "platform/wine_prefix/registry/registry_escapes.h"

namespace installstats::wine_prefix {
namespace {

bool IsStringType(std::uint32_t type) {
  return type == kTypeString || type == kTypeExpand || type == kTypeMulti;
}

bool Consume(const char** at, const char* end, const char* word) {
  std::size_t length = std::strlen(word);
  if (static_cast<std::size_t>(end - *at) < length || std::memcmp(*at, word, length) != 0) {
    return false;
  }
  *at += length;
  return true;
}

// Hex digits alone, at least one (the number of str(N)).
bool ReadHexDigits(const char** at, const char* end, std::uint32_t* number) {
  const char* start = *at;
  std::uint32_t value = 0;
  for (; *at < end && HexValue(**at) >= 0; ++*at) {
    value = (value << 4) | static_cast<std::uint32_t>(HexValue(**at));
  }
  *number = value;
  return *at != start;
}

// A number as C's strtoul reads it in base 16 with a 64-bit unsigned long:
// blanks, a sign, "0x", then digits (none gives 0); beyond 64 bits it is
// the largest, a '-' negates it. Wine keeps the low 32 bits.
std::uint32_t ReadStrtoul(const char** at, const char* end) {
  const char* p = SkipSpaces(*at, end);
  bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) {
    ++p;
  }
  if (end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexValue(p[2]) >= 0) {
    p += 2;
  }
  if (p == end || HexValue(*p) < 0) {
    return 0;  // no number: strtoul leaves the text where it was
  }
  std::uint64_t value = 0;
  bool overflow = false;
  for (; p < end && HexValue(*p) >= 0; ++p) {
    overflow = overflow || value >> 60 != 0;
    value = (value << 4) | static_cast<std::uint64_t>(HexValue(*p));
  }
  *at = p;
  if (overflow) {
    return UINT32_MAX;
  }
  return static_cast<std::uint32_t>(negative ? 0 - value : value);
}

enum class HexLine { kEnd, kGoesOn, kMalformed };

// The hex items of one line, from at: each starts with a hex digit, is read
// by strtoul and is at most 0xFF; blanks and one comma may follow each. A
// '\\' where an item would start says that the items go on over the next
// line; Wine's loader passes over whatever follows it. Counts the bytes into
// *count, writing them to out unless it is null.
HexLine ReadHexLine(const char* at, const char* end, std::uint8_t* out, std::uint64_t* count) {
  if (out == nullptr) {
    // Counting alone: the items as Wine writes them, two digits and a
    // comma, are passed over in a tight loop.
    const char* from = at;
    for (; end - at >= 3 && at[2] == ',' && HexValue(at[0]) >= 0 && HexValue(at[1]) >= 0; at += 3) {
      ++*count;
    }
    at = at != from ? SkipSpaces(at, end) : at;
  }
  for (;;) {
    if (at == end) {
      return HexLine::kEnd;
    }
    if (*at == '\\') {
      return HexLine::kGoesOn;
    }
    if (HexValue(*at) < 0) {
      return HexLine::kMalformed;
    }
    std::uint32_t value = 0;
    if (end - at >= 3 && HexValue(at[1]) >= 0 && at[2] == ',') {
      // Two digits and a comma, as Wine writes every item: what strtoul
      // reads, without its search for a sign and a prefix.
      value = static_cast<std::uint32_t>(HexValue(at[0]) * 16 + HexValue(at[1]));
      at += 2;
    } else {
      value = ReadStrtoul(&at, end);
    }
    if (value > 0xFF) {
      return HexLine::kMalformed;
    }
    if (out != nullptr) {
      out[*count] = static_cast<std::uint8_t>(value);
    }
    ++*count;
    at = SkipSpaces(at, end);
    if (at < end && *at == ',') {
      at = SkipSpaces(at + 1, end);
    }
  }
}

// Where the data of a value line starts, after its name and '=', or null
// when the line gives no value.
const char* ValueDataOf(const char* line, const char* end) {
  const char* at = SkipSpaces(line, end);
  if (at < end && *at == '@') {
    ++at;
  } else if (at < end && *at == '"') {
    at = FindClosing(at + 1, end, '"');
    if (at == nullptr) {
      return nullptr;
    }
  } else {
    return nullptr;
  }
  at = SkipSpaces(at, end);
  return at < end && *at == '=' ? SkipSpaces(at + 1, end) : nullptr;
}

// Whether data (just after '=') is of a hex form: where its items start,
// and its type in *type.
const char* HexItemsOf(const char* at, const char* end, std::uint32_t* type) {
  *type = kTypeBinary;
  if (Consume(&at, end, "hex:")) {
    return at;
  }
  if (!Consume(&at, end, "hex(")) {
    return nullptr;
  }
  *type = ReadStrtoul(&at, end);
  return Consume(&at, end, "):") ? at : nullptr;
}

// The data of one value, from just after '=' to the end of its lines.
class ValueData {
 public:
  // Parses the form of the data; a form Wine does not read leaves the value
  // empty and of type 0.
  ValueData(const char* at, const char* end) : end_(end) {
    at = SkipSpaces(at, LineEnd(at, end));
    std::uint32_t number = 0;
    const char* str = at;  // each form is tried from the start of the data
    std::uint32_t hex_type = 0;
    const char* items = HexItemsOf(at, end, &hex_type);
    if (at < end && *at == '"') {
      Set(Form::kString, kTypeString, at + 1);
    } else if (Consume(&str, end, "str:\"")) {
      Set(Form::kString, kTypeString, str);
    } else if (Consume(&str, end, "str(") && ReadHexDigits(&str, end, &number) &&
               Consume(&str, end, "):\"") && (number == kTypeExpand || number == kTypeMulti)) {
      Set(Form::kString, number, str);
    } else if (Consume(&str, end, "dword:")) {
      form_ = Form::kDword;
      type_ = kTypeDword;
      dword_ = ReadStrtoul(&str, end);
    } else if (items != nullptr) {
      Set(Form::kHex, hex_type, items);
    }
    if (form_ != Form::kEmpty && !Decode(nullptr, &size_)) {
      form_ = Form::kEmpty;
      type_ = kTypeNone;
      size_ = 0;
    }
  }

  std::uint32_t Type() const { return type_; }
  std::uint64_t Size() const { return size_; }
  // Writes the Size() bytes.
  void CopyTo(std::uint8_t* out) const {
    std::uint64_t count = 0;
    Decode(out, &count);
  }

 private:
  enum class Form { kEmpty, kString, kDword, kHex };

  void Set(Form form, std::uint32_t type, const char* at) {
    form_ = form;
    type_ = type;
    start_ = at;
  }

  // Counts the bytes into *count, writing them to out unless it is null.
  // False when the data is malformed.
  bool Decode(std::uint8_t* out, std::uint64_t* count) const {
    *count = 0;
    switch (form_) {
      case Form::kEmpty:
        return true;
      case Form::kDword:
        if (out != nullptr) {
          for (int i = 0; i < 4; ++i) {
            out[i] = static_cast<std::uint8_t>(dword_ >> (8 * i));
          }
        }
        *count = 4;
        return true;
      case Form::kString:
        return DecodeString(out, count);
      case Form::kHex:
        return DecodeHex(out, count);
    }
    return false;
  }

  bool DecodeString(std::uint8_t* out, std::uint64_t* count) const {
    EscapedText text(start_, LineEnd(start_, end_), '"');
    std::uint64_t units = 0;
    for (bool more = true; more; ++units) {
      char16_t unit = 0;  // the terminator that the file leaves out, after the text
      more = text.Next(&unit);
      if (out != nullptr) {
        out[2 * units] = static_cast<std::uint8_t>(unit & 0xFF);
        out[2 * units + 1] = static_cast<std::uint8_t>(unit >> 8);
      }
    }
    *count = 2 * units;
    return text.Closed();
  }

  // The items line by line; a line that goes on needs a next line, whatever
  // it holds, and its items start at its first byte that is not blank.
  bool DecodeHex(std::uint8_t* out, std::uint64_t* count) const {
    for (const char* at = start_;;) {
      const char* line_end = LineEnd(at, end_);
      HexLine line = ReadHexLine(at, line_end, out, count);
      if (line != HexLine::kGoesOn) {
        return line == HexLine::kEnd;
      }
      if (line_end == end_) {
        return false;
      }
      at = SkipSpaces(line_end + 1, LineEnd(line_end + 1, end_));
    }
  }

  const char* end_;
  const char* start_ = nullptr;
  Form form_ = Form::kEmpty;
  std::uint32_t type_ = kTypeNone;
  std::uint32_t dword_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace

bool ValueLineGoesOn(const char* line, std::size_t size, bool continuation) {
  const char* end = line + size;
  const char* items = continuation ? SkipSpaces(line, end) : ValueDataOf(line, end);
  std::uint32_t type = 0;
  if (!continuation && items != nullptr) {
    items = HexItemsOf(items, end, &type);
  }
  std::uint64_t count = 0;
  HexLine hex = items != nullptr ? ReadHexLine(items, end, nullptr, &count) : HexLine::kEnd;
  return hex == HexLine::kGoesOn;
}

NameMatch MatchValueName(const char* line, const char* end, bool whole, const char16_t* name,
                         const char** data) {
  // An escape or a UTF-8 sequence is at most this long: a unit decoded
  // closer than this to the end of a line's known bytes may still change.
  constexpr std::ptrdiff_t kLongestSequence = 8;
  const char* at = SkipSpaces(line, end);
  if (at == end) {
    return whole ? NameMatch::kNo : NameMatch::kUnknown;
  }
  if (*at == '@') {
    if (name[0] != 0) {
      return NameMatch::kNo;
    }
    ++at;
  } else if (*at == '"') {
    EscapedText text(at + 1, end, '"');
    std::size_t i = 0;
    char16_t unit = 0;
    for (;;) {
      bool more = text.Next(&unit);
      if (!whole && end - text.Position() < kLongestSequence) {
        return NameMatch::kUnknown;
      }
      if (!more) {
        break;
      }
      if (name[i] == 0 || FoldUnit(unit) != FoldUnit(name[i])) {
        return NameMatch::kNo;
      }
      ++i;
    }
    if (!text.Closed() || name[i] != 0) {
      return NameMatch::kNo;
    }
    at = text.Position();
  } else {
    return NameMatch::kNo;
  }
  at = SkipSpaces(at, end);
  if (at == end) {
    return whole ? NameMatch::kNo : NameMatch::kUnknown;
  }
  if (*at != '=') {
    return NameMatch::kNo;
  }
  *data = at + 1;
  return NameMatch::kYes;
}

RegistryResult ReadValueData(const char* data, const char* end, std::uint32_t* type,
                             std::uint8_t* out, std::uint32_t* size) {
  ValueData value(data, end);
  *type = value.Type();
  std::uint32_t room = *size;
  if (value.Size() > room) {
    *size = value.Size() > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value.Size());
    return RegistryResult::kMoreData;
  }
  auto stored = static_cast<std::uint32_t>(value.Size());
  *size = stored;
  if (out == nullptr) {
    return RegistryResult::kFound;
  }
  value.CopyTo(out);
  // A lone byte is never a terminator; otherwise the last two bytes are.
  bool terminated = stored >= 2 && out[stored - 2] == 0 && out[stored - 1] == 0;
  if (IsStringType(value.Type()) && stored != 0 && !terminated && room - stored >= 2) {
    out[stored] = 0;
    out[stored + 1] = 0;
  }
  return RegistryResult::kFound;
}

}  // namespace installstats::wine_prefix
