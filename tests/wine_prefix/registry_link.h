// The text of a registry link as Wine's system.reg holds it, for the tests
// that make such files by hand.
#ifndef INSTALLSTATS_TESTS_WINE_PREFIX_REGISTRY_LINK_H
#define INSTALLSTATS_TESTS_WINE_PREFIX_REGISTRY_LINK_H

#include <cstddef>
#include <string>

namespace prefix_tree {

// The hives a link's target can lie in, as its SymbolicLinkValue names them.
inline constexpr char kMachineHive[] = "\\Registry\\Machine\\";
inline constexpr char kUserHive[] = "\\Registry\\User\\S-1-5-21-0-0-0-1000\\";

// The section of key (written as in the file, backslashes doubled) marked
// #link, whose SymbolicLinkValue names target below hive (single
// backslashes, ASCII). The value's bytes go on over further lines after
// every bytes_per_line bytes, as long values do in Wine's files; 0 keeps
// them on one line.
std::string RegistryLinkSection(const std::string& key, const std::string& target,
                                std::size_t bytes_per_line = 0, const char* hive = kMachineHive);

}  // namespace prefix_tree

#endif  // INSTALLSTATS_TESTS_WINE_PREFIX_REGISTRY_LINK_H
