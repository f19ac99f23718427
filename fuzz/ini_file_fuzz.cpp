// Fuzzes the INI reader: bytes in, one value out. The input's first line, if
// it starts with '>', holds "SECTION|KEY|DEFAULT|UNITS" (bytes widened unit by
// unit, UNITS a decimal buffer size); otherwise the product's section and key
// are read into 520 units. The rest is the file. Each read must keep to its
// buffer, leave a NUL-free text with its terminator, and give the same result
// whether the file comes at once or in two pieces cut anywhere.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/wine_prefix/ini/ini_file.h"

namespace {

namespace wine_prefix = installstats::wine_prefix;

constexpr char16_t kGuard = 0xA5A5;

struct Query {
  std::vector<char16_t> section{u'C', u'o', u'm', u'm', u'o', u'n', 0};
  std::vector<char16_t> key;
  std::vector<char16_t> default_text{0};
  std::uint32_t units = 520;
};

std::vector<char16_t> Widen(const std::uint8_t* begin, const std::uint8_t* end) {
  std::vector<char16_t> units(begin, end);
  units.push_back(0);
  return units;
}

// Splits off the query line; returns where the file begins.
const std::uint8_t* ReadQuery(const std::uint8_t* data, std::size_t size, Query* query) {
  static const char kKey[] = "CompatibleInstall";
  query->key = Widen(reinterpret_cast<const std::uint8_t*>(kKey),
                     reinterpret_cast<const std::uint8_t*>(kKey) + sizeof kKey - 1);
  const std::uint8_t* end = data + size;
  if (size == 0 || data[0] != '>') {
    return data;
  }
  const std::uint8_t* line_end = static_cast<const std::uint8_t*>(std::memchr(data, '\n', size));
  if (line_end == nullptr) {
    line_end = end;
  }
  const std::uint8_t* fields[4] = {data + 1, line_end, line_end, line_end};
  const std::uint8_t* field_ends[4] = {line_end, line_end, line_end, line_end};
  for (int i = 0; i < 3; ++i) {
    const std::uint8_t* bar = static_cast<const std::uint8_t*>(
        std::memchr(fields[i], '|', static_cast<std::size_t>(line_end - fields[i])));
    if (bar == nullptr) {
      break;
    }
    field_ends[i] = bar;
    fields[i + 1] = bar + 1;
  }
  query->section = Widen(fields[0], field_ends[0]);
  query->key = Widen(fields[1], field_ends[1]);
  query->default_text = Widen(fields[2], field_ends[2]);
  std::uint32_t units = 0;
  for (const std::uint8_t* digit = fields[3]; digit < field_ends[3] && units < 100000; ++digit) {
    units = units * 10 + static_cast<std::uint32_t>(*digit % 10);
  }
  query->units = units % 2000;
  return line_end == end ? end : line_end + 1;
}

// The buffer is exactly query.units units of its own allocation, so that
// AddressSanitizer sees any write outside it.
std::vector<char16_t> Read(const Query& query, const std::uint8_t* file, std::size_t size,
                           std::size_t cut, std::uint32_t* count) {
  std::vector<char16_t> buffer(query.units, kGuard);
  std::vector<char16_t> scratch(query.units);
  wine_prefix::IniFileReader reader(query.section.data(), query.key.data(), buffer.data(),
                                    query.units, scratch.data());
  if (reader.Feed(file, cut)) {
    reader.Feed(file + cut, size - cut);
  }
  *count = reader.Finish(query.default_text.data());
  return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Query query;
  const std::uint8_t* file = ReadQuery(data, size, &query);
  std::size_t file_size = static_cast<std::size_t>(data + size - file);

  std::uint32_t whole_count = 0;
  std::vector<char16_t> whole = Read(query, file, file_size, file_size, &whole_count);
  if (query.units == 0) {
    if (whole_count != 0) {
      __builtin_trap();
    }
    return 0;
  }
  if (whole_count >= query.units || whole[whole_count] != 0) {
    __builtin_trap();
  }
  for (std::uint32_t i = 0; i < whole_count; ++i) {
    if (whole[i] == 0) {
      __builtin_trap();
    }
  }
  // Past the terminator at most the next unit is cleared; nothing else moves.
  for (std::uint32_t i = whole_count + 2; i < query.units; ++i) {
    if (whole[i] != kGuard) {
      __builtin_trap();
    }
  }
  std::size_t cut = file_size == 0 ? 0 : (size * 7919u) % (file_size + 1);
  std::uint32_t split_count = 0;
  std::vector<char16_t> split = Read(query, file, file_size, cut, &split_count);
  if (split_count != whole_count || split != whole) {
    __builtin_trap();
  }
  return 0;
}
