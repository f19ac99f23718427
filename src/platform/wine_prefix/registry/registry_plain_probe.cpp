#include "platform/wine_prefix/registry/registry_plain_probe.h"

#include <cstring>

#include "memory/allocation.h"

namespace installstats::wine_prefix {
PlainProbe::~PlainProbe() {
  ReleaseMemory(block_);
}

bool PlainProbe::Prepare(const KeyPath& path) {
  if (path.Length() > UINT32_MAX / 4) {
    return false;
  }
  // Room for every unit as two bytes, and for a word read past the end.
  std::size_t bytes = 2 * path.Length() + 8;
  std::size_t numbers = bytes * sizeof(std::uint32_t);
  void* block = ReallocateMemory(block_, 2 * bytes + 2 * numbers);
  if (block == nullptr) {
    return false;
  }
  block_ = block;
  component_ = static_cast<std::uint32_t*>(block);
  component_start_ = component_ + bytes;
  lower_ = reinterpret_cast<char*>(component_start_ + bytes);
  case_bit_ = lower_ + bytes;
  length_ = 0;
  std::uint32_t component = 0;
  std::uint32_t component_start = 0;
  auto add = [&](char lower, char case_bit) {
    lower_[length_] = lower;
    case_bit_[length_] = case_bit;
    component_[length_] = component;
    component_start_[length_] = component_start;
    ++length_;
  };
  for (std::size_t i = 0; i < path.Length(); ++i) {
    char16_t unit = path.Units()[i];
    if (unit == u'\\') {
      add('\\', 0);
      add('\\', 0);
      ++component;
      component_start = static_cast<std::uint32_t>(length_);
    } else if (unit < 0x80 && PlainProbe::IsPlainByte(static_cast<char>(unit))) {
      bool letter = unit >= u'A' && unit <= u'Z';
      add(static_cast<char>(letter ? unit + (u'a' - u'A') : unit), letter ? 0x20 : 0);
    } else {
      break;  // from here on only the general comparison can tell
    }
  }
  std::memset(lower_ + length_, 0, 8);
  std::memset(case_bit_ + length_, 0, 8);
  return true;
}

}  // namespace installstats::wine_prefix
