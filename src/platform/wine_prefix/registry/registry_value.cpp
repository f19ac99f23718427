#include "platform/wine_prefix/registry/registry_value.h"

#include <cstring>

#include "platform/wine_prefix/common/text.h"
#include "platform/wine_prefix/registry/registry_escapes.h"

namespace installstats::wine_prefix {
namespace {

constexpr std::uint32_t kTypeNone = 0;
constexpr std::uint32_t kTypeBinary = 3;
constexpr std::uint32_t kTypeDword = 4;

bool IsStringType(std::uint32_t type) {
  return type == 1 || type == 2 || type == 7;
}

bool Consume(const char** at, const char* end, const char* word) {
  std::size_t length = std::strlen(word);
  if (static_cast<std::size_t>(end - *at) < length || std::memcmp(*at, word, length) != 0) {
    return false;
  }
  *at += length;
  return true;
}

// Reads hex digits into *number (keeping the low 32 bits); false if none.
bool ReadHexNumber(const char** at, const char* end, std::uint32_t* number) {
  const char* start = *at;
  std::uint32_t value = 0;
  for (; *at < end && HexValue(**at) >= 0; ++*at) {
    value = (value << 4) | static_cast<std::uint32_t>(HexValue(**at));
  }
  *number = value;
  return *at != start;
}

// The data of one value, from just after '=' to the end of its lines.
class ValueData {
 public:
  // Parses the form of the data; a form Wine does not read leaves the value
  // empty and of type 0.
  ValueData(const char* at, const char* end) : end_(end) {
    at = SkipBlanks(at, LineEnd(at, end));
    std::uint32_t number = 0;
    // Each form is tried from the start of the data.
    const char* str = at;
    const char* dword = at;
    const char* hex = at;
    const char* typed_hex = at;
    if (at < end && *at == '"') {
      Set(Form::kString, 1, at + 1);
    } else if (Consume(&str, end, "str(") && ReadHexNumber(&str, end, &number) &&
               Consume(&str, end, "):\"") && IsStringType(number)) {
      Set(Form::kString, number, str);
    } else if (Consume(&dword, end, "dword:") && ReadHexNumber(&dword, end, &number)) {
      form_ = Form::kDword;
      type_ = kTypeDword;
      dword_ = number;
    } else if (Consume(&hex, end, "hex:")) {
      Set(Form::kHex, kTypeBinary, hex);
    } else if (Consume(&typed_hex, end, "hex(") && ReadHexNumber(&typed_hex, end, &number) &&
               Consume(&typed_hex, end, "):")) {
      Set(Form::kHex, number, typed_hex);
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
    char16_t unit = 0;
    std::uint64_t units = 0;
    for (;; ++units) {
      bool more = text.Next(&unit);
      if (!more) {
        unit = 0;  // the terminator that the file leaves out
      }
      if (out != nullptr) {
        out[2 * units] = static_cast<std::uint8_t>(unit & 0xFF);
        out[2 * units + 1] = static_cast<std::uint8_t>(unit >> 8);
      }
      if (!more) {
        break;
      }
    }
    *count = 2 * (units + 1);
    return text.Closed();
  }

  // Pairs of hex digits separated by commas; a line ending in '\' goes on
  // at the first non-blank of the next line.
  bool DecodeHex(std::uint8_t* out, std::uint64_t* count) const {
    const char* at = start_;
    const char* line_end = LineEnd(at, end_);
    for (;;) {
      if (at < line_end && *at == '\\' && SkipBlanks(at + 1, line_end) == line_end) {
        if (line_end == end_) {
          return true;
        }
        at = SkipBlanks(line_end + 1, LineEnd(line_end + 1, end_));
        line_end = LineEnd(at, end_);
        continue;
      }
      if (at == line_end || (*at == '\r' && at + 1 == line_end)) {
        return true;
      }
      if (line_end - at < 2 || HexValue(at[0]) < 0 || HexValue(at[1]) < 0) {
        return false;
      }
      if (out != nullptr) {
        out[*count] = static_cast<std::uint8_t>(HexValue(at[0]) * 16 + HexValue(at[1]));
      }
      ++*count;
      at += 2;
      if (at < line_end && *at == ',') {
        ++at;
      } else if (at < line_end && *at != '\\' && *at != '\r') {
        return false;
      }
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

NameMatch MatchValueName(const char* line, const char* end, bool whole, const char16_t* name,
                         const char** data) {
  // An escape or a UTF-8 sequence is at most this long: a unit decoded
  // closer than this to the end of a line's known bytes may still change.
  constexpr std::ptrdiff_t kLongestSequence = 8;
  const char* at = SkipBlanks(line, end);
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
  at = SkipBlanks(at, end);
  if (at == end) {
    return whole ? NameMatch::kNo : NameMatch::kUnknown;
  }
  if (*at != '=') {
    return NameMatch::kNo;
  }
  *data = at + 1;
  return NameMatch::kYes;
}

platform::Status ReadValueData(const char* data, const char* end, std::uint32_t* type,
                               std::uint8_t* out, std::uint32_t* size) {
  ValueData value(data, end);
  *type = value.Type();
  std::uint32_t room = *size;
  if (value.Size() > room) {
    *size = value.Size() > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value.Size());
    return platform::kMoreData;
  }
  auto stored = static_cast<std::uint32_t>(value.Size());
  *size = stored;
  if (out == nullptr) {
    return platform::kSuccess;
  }
  value.CopyTo(out);
  // A lone byte is never a terminator; otherwise the last two bytes are.
  bool terminated = stored >= 2 && out[stored - 2] == 0 && out[stored - 1] == 0;
  if (IsStringType(value.Type()) && stored != 0 && !terminated && room - stored >= 2) {
    out[stored] = 0;
    out[stored + 1] = 0;
  }
  return platform::kSuccess;
}

bool ValueLineGoesOn(const char* line, std::size_t size) {
  const char* end = line + size;
  while (end > line && (end[-1] == ' ' || end[-1] == '\t')) {
    --end;
  }
  return end > line && end[-1] == '\\';
}

}  // namespace installstats::wine_prefix
