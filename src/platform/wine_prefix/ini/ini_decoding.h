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

  // The encoding that the first length bytes of the file pick, or
  // kUndecided while they may still become a mark.
  static Encoding EncodingOfHead(const std::uint8_t* head, std::size_t length);
  std::size_t DecodeUtf8Piece(const std::uint8_t* bytes, std::size_t count, char16_t* units);
  std::size_t DecodeUtf16Piece(const std::uint8_t* bytes, std::size_t count, char16_t* units);
  std::size_t HeldAsAnsi(char16_t* units);

  Encoding encoding_ = Encoding::kUndecided;
  // Bytes of the last piece that wait for the next: the head while it may be
  // a mark, a UTF-8 sequence cut short, or the first byte of a UTF-16 unit.
  std::uint8_t held_[4] = {};
  std::uint8_t held_length_ = 0;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_INI_INI_DECODING_H
