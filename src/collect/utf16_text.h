// An owned, growable UTF-16 text that knows its length. Allocation failure is
// reported by the result of the call that needed memory, never raised.
#ifndef INSTALLSTATS_COLLECT_UTF16_TEXT_H
#define INSTALLSTATS_COLLECT_UTF16_TEXT_H

#include <cstddef>

#include "memory/growable_buffer.h"

namespace installstats {

// The number of units before the first NUL among the first max_units units,
// or max_units when none of them is NUL.
std::size_t LengthUpToNul(const char16_t* units, std::size_t max_units);

class Utf16Text {
 public:
  // Appends count units, copied as they are (a NUL among them included).
  // False on lack of memory, and the text is then unchanged.
  [[nodiscard]] bool Append(const char16_t* units, std::size_t count);

  // The units followed by a NUL; an empty text gives a lone NUL.
  const char16_t* CStr() const { return units_.Empty() ? u"" : units_.Data(); }
  std::size_t Length() const { return units_.Empty() ? 0 : units_.Size() - 1; }

 private:
  GrowableBuffer<char16_t> units_;  // the units and a NUL, or nothing while empty
};

}  // namespace installstats

#endif  // INSTALLSTATS_COLLECT_UTF16_TEXT_H
