// The bytes of an INI file turned into UTF-16 units as Wine reads them: a
// UTF-8, UTF-16LE or UTF-16BE byte-order mark picks that encoding (the mark
// itself is no text); without one the bytes are Windows-1252, the ANSI code
// page of a Wine session in a UTF-8 locale of this kind. The bytes may come
// in pieces of any size, a piece may end inside a character.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_INI_INI_DECODING_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_INI_INI_DECODING_H

#include <cstddef>
#include <cstdint>

namespace installstats::wine_prefix {

class IniDecoder {
 public:
  // The most units that Decode yields for count bytes.
  static constexpr std::size_t MaxUnits(std::size_t count) { return 2 * count + 3; }

  // Decodes the next count bytes into units, which holds MaxUnits(count);
  // returns the number of units written. A character cut by the end of the
  // piece is completed by the next one.
  std::size_t Decode(const std::uint8_t* bytes, std::size_t count, char16_t* units);
  // Ends the input and writes what is still pending: at most 3 units.
  std::size_t Finish(char16_t* units);
  // True once the text is known to be Windows-1252 or UTF-8: each line end
  // is then a byte of its own, '\n' or '\r', that no other byte decodes to.
  bool LineEndsAreBytes() const {
    return encoding_ == Encoding::kAnsi || encoding_ == Encoding::kUtf8;
  }

 private:
  enum class Encoding : std::uint8_t { kUndecided, kAnsi, kUtf8, kUtf16Le, kUtf16Be };

  std::size_t DecodeUtf8Piece(const std::uint8_t* bytes, std::size_t count, char16_t* units);
  std::size_t FlushUndecided(char16_t* units);

  Encoding encoding_ = Encoding::kUndecided;
  // The first bytes, while they may still be a byte-order mark.
  std::uint8_t head_[2] = {};
  std::uint8_t head_length_ = 0;
  // UTF-16: the first byte of a unit whose second has not come yet.
  bool has_odd_byte_ = false;
  std::uint8_t odd_byte_ = 0;
  // UTF-8: the bytes of a sequence that the last piece cut short.
  std::uint8_t pending_[3] = {};
  std::uint8_t pending_length_ = 0;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_INI_INI_DECODING_H
