// Which letters Wine takes for the same in registry key and value names:
// each unit that has a partner folds to the smaller of the two. Wine pairs
// 1163 units of the Basic Multilingual Plane this way; it folds no unit
// outside it, and leaves alone letters whose case partner maps back to
// another letter (long s, dotless i, final sigma, micro sign, Kelvin sign,
// title-case digraphs). The pairs were read off a registry key that Wine
// filled with a value named by every unit.
#include "platform/wine_prefix/registry_name_case.h"

#include <cstddef>
#include <cstdint>

namespace installstats::wine_prefix {
namespace {

// Units first, first + stride, ... (count of them) fold by adding delta.
struct FoldRun {
  std::uint16_t first;
  std::uint8_t count;
  std::uint8_t stride;
  std::int32_t delta;
};

constexpr FoldRun kFoldRuns[] = {
    {0x0061, 26, 1, -32},   {0x00E0, 23, 1, -32},   {0x00F8, 7, 1, -32},     {0x0101, 24, 2, -1},
    {0x0133, 3, 2, -1},     {0x013A, 8, 2, -1},     {0x014B, 23, 2, -1},     {0x0178, 1, 1, -121},
    {0x017A, 3, 2, -1},     {0x0183, 2, 2, -1},     {0x0188, 1, 1, -1},      {0x018C, 1, 1, -1},
    {0x0192, 1, 1, -1},     {0x0199, 1, 1, -1},     {0x01A1, 3, 2, -1},      {0x01A8, 1, 1, -1},
    {0x01AD, 1, 1, -1},     {0x01B0, 1, 1, -1},     {0x01B4, 2, 2, -1},      {0x01B9, 1, 1, -1},
    {0x01BD, 1, 1, -1},     {0x01C6, 1, 1, -2},     {0x01C9, 1, 1, -2},      {0x01CC, 1, 1, -2},
    {0x01CE, 8, 2, -1},     {0x01DD, 1, 1, -79},    {0x01DF, 9, 2, -1},      {0x01F3, 1, 1, -2},
    {0x01F5, 1, 1, -1},     {0x01F6, 1, 1, -97},    {0x01F7, 1, 1, -56},     {0x01F9, 20, 2, -1},
    {0x0220, 1, 1, -130},   {0x0223, 9, 2, -1},     {0x023C, 1, 1, -1},      {0x023D, 1, 1, -163},
    {0x0242, 1, 1, -1},     {0x0243, 1, 1, -195},   {0x0247, 5, 2, -1},      {0x0253, 1, 1, -210},
    {0x0254, 1, 1, -206},   {0x0256, 2, 1, -205},   {0x0259, 1, 1, -202},    {0x025B, 1, 1, -203},
    {0x0260, 1, 1, -205},   {0x0263, 1, 1, -207},   {0x0268, 1, 1, -209},    {0x0269, 1, 1, -211},
    {0x026F, 1, 1, -211},   {0x0272, 1, 1, -213},   {0x0275, 1, 1, -214},    {0x0280, 1, 1, -218},
    {0x0283, 1, 1, -218},   {0x0288, 1, 1, -218},   {0x0289, 1, 1, -69},     {0x028A, 2, 1, -217},
    {0x028C, 1, 1, -71},    {0x0292, 1, 1, -219},   {0x0371, 2, 2, -1},      {0x0377, 1, 1, -1},
    {0x03AC, 1, 1, -38},    {0x03AD, 3, 1, -37},    {0x03B1, 17, 1, -32},    {0x03C3, 9, 1, -32},
    {0x03CC, 1, 1, -64},    {0x03CD, 2, 1, -63},    {0x03D7, 1, 1, -8},      {0x03D9, 12, 2, -1},
    {0x03F3, 1, 1, -116},   {0x03F8, 1, 1, -1},     {0x03F9, 1, 1, -7},      {0x03FB, 1, 1, -1},
    {0x03FD, 3, 1, -130},   {0x0430, 32, 1, -32},   {0x0450, 16, 1, -80},    {0x0461, 17, 2, -1},
    {0x048B, 27, 2, -1},    {0x04C2, 7, 2, -1},     {0x04CF, 1, 1, -15},     {0x04D1, 48, 2, -1},
    {0x0561, 38, 1, -48},   {0x13F8, 6, 1, -8},     {0x1C90, 43, 1, -3008},  {0x1CBD, 3, 1, -3008},
    {0x1E01, 75, 2, -1},    {0x1EA1, 48, 2, -1},    {0x1F08, 8, 1, -8},      {0x1F18, 6, 1, -8},
    {0x1F28, 8, 1, -8},     {0x1F38, 8, 1, -8},     {0x1F48, 6, 1, -8},      {0x1F59, 4, 2, -8},
    {0x1F68, 8, 1, -8},     {0x1F88, 8, 1, -8},     {0x1F98, 8, 1, -8},      {0x1FA8, 8, 1, -8},
    {0x1FB8, 2, 1, -8},     {0x1FBA, 2, 1, -74},    {0x1FBC, 1, 1, -9},      {0x1FC8, 4, 1, -86},
    {0x1FCC, 1, 1, -9},     {0x1FD8, 2, 1, -8},     {0x1FDA, 2, 1, -100},    {0x1FE8, 2, 1, -8},
    {0x1FEA, 2, 1, -112},   {0x1FEC, 1, 1, -7},     {0x1FF8, 2, 1, -128},    {0x1FFA, 2, 1, -126},
    {0x1FFC, 1, 1, -9},     {0x214E, 1, 1, -28},    {0x2170, 16, 1, -16},    {0x2184, 1, 1, -1},
    {0x24D0, 26, 1, -26},   {0x2C30, 48, 1, -48},   {0x2C61, 1, 1, -1},      {0x2C62, 1, 1, -10743},
    {0x2C63, 1, 1, -3814},  {0x2C64, 1, 1, -10727}, {0x2C65, 1, 1, -10795},  {0x2C66, 1, 1, -10792},
    {0x2C68, 3, 2, -1},     {0x2C6D, 1, 1, -10780}, {0x2C6E, 1, 1, -10749},  {0x2C6F, 1, 1, -10783},
    {0x2C70, 1, 1, -10782}, {0x2C73, 1, 1, -1},     {0x2C76, 1, 1, -1},      {0x2C7E, 2, 1, -10815},
    {0x2C81, 50, 2, -1},    {0x2CEC, 2, 2, -1},     {0x2CF3, 1, 1, -1},      {0x2D00, 38, 1, -7264},
    {0x2D27, 1, 1, -7264},  {0x2D2D, 1, 1, -7264},  {0xA641, 23, 2, -1},     {0xA681, 14, 2, -1},
    {0xA723, 7, 2, -1},     {0xA733, 31, 2, -1},    {0xA77A, 2, 2, -1},      {0xA77D, 1, 1, -35332},
    {0xA77F, 5, 2, -1},     {0xA78C, 1, 1, -1},     {0xA78D, 1, 1, -42280},  {0xA791, 2, 2, -1},
    {0xA797, 10, 2, -1},    {0xA7AA, 1, 1, -42308}, {0xA7AB, 1, 1, -42319},  {0xA7AC, 1, 1, -42315},
    {0xA7AD, 1, 1, -42305}, {0xA7AE, 1, 1, -42308}, {0xA7B0, 1, 1, -42258},  {0xA7B1, 1, 1, -42282},
    {0xA7B2, 1, 1, -42261}, {0xA7B5, 8, 2, -1},     {0xA7C4, 1, 1, -48},     {0xA7C5, 1, 1, -42307},
    {0xA7C6, 1, 1, -35384}, {0xA7C8, 2, 2, -1},     {0xA7D1, 1, 1, -1},      {0xA7D7, 2, 2, -1},
    {0xA7F6, 1, 1, -1},     {0xAB53, 1, 1, -928},   {0xAB70, 80, 1, -38864}, {0xFF41, 26, 1, -32},
};

}  // namespace

char16_t FoldNameUnit(char16_t unit) {
  if (unit < 0x80) {
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - (u'a' - u'A')) : unit;
  }
  // The last run that starts at or before unit.
  std::size_t low = 0;
  std::size_t high = sizeof(kFoldRuns) / sizeof(kFoldRuns[0]);
  while (low < high) {
    std::size_t middle = low + (high - low) / 2;
    if (kFoldRuns[middle].first <= unit) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == 0) {
    return unit;
  }
  const FoldRun& run = kFoldRuns[low - 1];
  std::uint32_t offset = static_cast<std::uint32_t>(unit - run.first);
  if (offset % run.stride != 0 || offset / run.stride >= run.count) {
    return unit;
  }
  return static_cast<char16_t>(static_cast<std::int32_t>(unit) + run.delta);
}

}  // namespace installstats::wine_prefix
