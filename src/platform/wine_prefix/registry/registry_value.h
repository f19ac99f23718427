// Values in the value lines of one key of a Wine registry file:
//   "Name"="text"            REG_SZ, stored with one terminating NUL
//   @=...                    the key's default value (empty name)
//   "Name"=str:"text"        REG_SZ too
//   "Name"=str(2):"text"     REG_EXPAND_SZ (str(7): REG_MULTI_SZ) likewise
//   "Name"=dword:0000002a    REG_DWORD of four bytes
//   "Name"=hex:01,02,\       REG_BINARY, bytes over lines ending in '\'
//     03
//   "Name"=hex(N):...        type N, exactly these bytes
// Numbers (the dword, N, each hex item) are read as C's strtoul reads them
// in base 16, as Wine's loader reads them.
// Wine writes a string type that does not end in a NUL unit (odd sizes,
// none at all, no terminator) as hex(N).
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_VALUE_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_VALUE_H

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "platform/wine_prefix/registry/registry_result.h"

namespace installstats::wine_prefix {

// The value types Wine's files name (REG_NONE to REG_MULTI_SZ).
inline constexpr std::uint32_t kTypeNone = 0;
inline constexpr std::uint32_t kTypeString = platform::kTypeString;
inline constexpr std::uint32_t kTypeExpand = 2;
inline constexpr std::uint32_t kTypeBinary = 3;
inline constexpr std::uint32_t kTypeDword = 4;
inline constexpr std::uint32_t kTypeLink = 6;
inline constexpr std::uint32_t kTypeMulti = 7;

// Whether a line of a key's body gives the value name (NUL-terminated
// UTF-16): the name in quotes ("Name", escapes decoded, matched as Wine
// matches names), or '@' for the default value, then '=' after any blanks.
// kYes sets *data to the byte after the '='. kUnknown: the line's first
// bytes (not whole) cannot tell.
enum class NameMatch { kNo, kYes, kUnknown };
NameMatch MatchValueName(const char* line, const char* end, bool whole, const char16_t* name,
                         const char** data);

// Whether a line of a key's body (size bytes, without its newline) makes the
// next line part of a value, whatever that line holds: a value line of a hex
// form, or a line it goes on over (continuation), whose items are well
// formed up to a '\' (text after it leaves the value malformed, yet the next
// line is taken). Wine reads no other form over lines.
bool ValueLineGoesOn(const char* line, std::size_t size, bool continuation);

// Reads a value's data, from just after its '=' to end (its lines joined by
// newlines), as RegQueryValueExW reads it: out holds *size bytes; kFound
// sets *type and *size to the value's, and a string value that does not end
// in a NUL unit gets one written after it when two more bytes fit;
// kMoreData sets them too but writes no data. A value whose data Wine
// cannot read either is empty and of type 0, as Wine loads it.
RegistryResult ReadValueData(const char* data, const char* end, std::uint32_t* type,
                             std::uint8_t* out, std::uint32_t* size);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_VALUE_H
