// Text handling shared by the contract programs: case lines split into
// fields, fields converted from UTF-8 to UTF-16, and bytes to and from hex.
// Every build of every program uses this one converter, so that the Windows
// and the native run see exactly the same units.
#ifndef INSTALLSTATS_TESTS_CONTRACT_PROBE_TEXT_H
#define INSTALLSTATS_TESTS_CONTRACT_PROBE_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace probe {

// The fields of a case line, split at each TAB; a trailing CR is dropped.
std::vector<std::string> SplitFields(std::string line);

// UTF-8 to UTF-16. "\u{H}" (1 to 6 hex digits) stands for the unit or code
// point H, so that NULs, control characters and lone surrogates can be
// written; a malformed byte becomes U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);

// Hex digit pairs; spaces, commas and colons between pairs are ignored.
// False on anything else.
bool ParseHex(const std::string& text, std::vector<std::uint8_t>* bytes);

// Lower-case hex pairs without separators.
std::string ToHex(const std::uint8_t* bytes, std::size_t count);

// A whole decimal number, or false.
bool ParseNumber(const std::string& text, std::uint32_t* number);

}  // namespace probe

#endif  // INSTALLSTATS_TESTS_CONTRACT_PROBE_TEXT_H
