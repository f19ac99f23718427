// Letter case in registry names: two names are the same key or value when
// their units fold to the same units one by one.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_NAME_CASE_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_NAME_CASE_H

namespace installstats::wine_prefix {

// The unit that unit and its case partner, if any, both fold to.
char16_t FoldNameUnit(char16_t unit);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_NAME_CASE_H
