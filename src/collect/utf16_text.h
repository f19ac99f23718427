// An owned, growable UTF-16 text that knows its length. Allocation failure is
// reported by the result of the call that needed memory, never raised.
#ifndef INSTALLSTATS_COLLECT_UTF16_TEXT_H
#define INSTALLSTATS_COLLECT_UTF16_TEXT_H

#include <cstddef>

namespace installstats {

// The number of units before the first NUL among the first max_units units,
// or max_units when none of them is NUL.
std::size_t LengthUpToNul(const char16_t* units, std::size_t max_units);

class Utf16Text {
 public:
  Utf16Text() = default;
  Utf16Text(Utf16Text&& other) noexcept;
  Utf16Text& operator=(Utf16Text&& other) noexcept;
  Utf16Text(const Utf16Text&) = delete;
  Utf16Text& operator=(const Utf16Text&) = delete;
  ~Utf16Text();

  // Appends count units, copied as they are (a NUL among them included).
  // False on lack of memory, and the text is then unchanged.
  [[nodiscard]] bool Append(const char16_t* units, std::size_t count);

  // The units followed by a NUL; an empty text gives a lone NUL.
  const char16_t* CStr() const;
  std::size_t Length() const { return length_; }

 private:
  char16_t* units_ = nullptr;  // length_ units and a NUL, or null while empty
  std::size_t length_ = 0;
  std::size_t capacity_ = 0;  // units that fit before the NUL
};

}  // namespace installstats

#endif  // INSTALLSTATS_COLLECT_UTF16_TEXT_H
