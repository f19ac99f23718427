#include "platform/wine_prefix/registry/registry_section_line.h"

#include "platform/wine_prefix/common/name_case.h"

namespace installstats::wine_prefix {

bool SectionNameRest::Next(char16_t* unit) {
  if (!text_.Next(unit)) {
    return false;
  }
  *unit = UpcaseUnit(*unit);
  return true;
}

}  // namespace installstats::wine_prefix
