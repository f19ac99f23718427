// A prefix with the product installed, as the stand-in's sweeps use it: a
// system.reg that Wine wrote (from the fuzz corpus, a 32-bit or a 64-bit
// prefix's), the product's key reached through a link (in the machine's hive
// or into the user's, user.reg), its data folder C:\Quelt, and the INI file
// there in UTF-8 with a byte-order mark.
#ifndef INSTALLSTATS_TESTS_WINE_PREFIX_PRODUCT_PREFIX_H
#define INSTALLSTATS_TESTS_WINE_PREFIX_PRODUCT_PREFIX_H

#include <string>

#include "prefix_tree.h"

namespace prefix_tree {

struct ProductPrefix {
  const char* name;
  const char* corpus_file;
  const char* software;    // where Software lies for a 32-bit process
  const char* value_file;  // the file that holds the product's key
};
inline constexpr ProductPrefix kProductPrefixes[] = {
    {"Win32", "win32_sizes.reg", "Software", "system.reg"},
    {"Win64", "win64_excerpt.reg", "Software\\\\Wow6432Node", "system.reg"},
    {"Win32UserHive", "win32_sizes.reg", "Software", "user.reg"}};

// The INI setting the product's INI file holds.
inline const std::u16string kProductSetting = u"5.2.0.1184 \u00e9";

// Makes a prefix at relative in tree ("" for its root) with the product
// installed, its INI file holding kProductSetting.
void MakeProductPrefix(const PrefixTree& tree, const std::string& relative,
                       const ProductPrefix& prefix);

}  // namespace prefix_tree

#endif  // INSTALLSTATS_TESTS_WINE_PREFIX_PRODUCT_PREFIX_H
