// Wine's loader on architecture lines of a hand-made system.reg, which the
// agreement run cannot pin (an unknown or conflicting one in the header ends
// the load of every key): only "#arch=win64" exactly makes the 32-bit view
// redirect, and a line Wine refuses ends the file there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wine_prefix/registry/registry_lines.h"
#include "platform/wine_prefix/registry/registry_lookup.h"
#include "registry_test_bytes.h"

namespace {

namespace wine_prefix = installstats::wine_prefix;
using wine_prefix::RegistryResult;

// Software\Wow6432Node\Product is what a 32-bit process sees in a 64-bit
// prefix; System\After lies after the lines under test.
const std::string kKeys =
    "[Software\\\\Wow6432Node\\\\Product] 1\n\"v\"=\"32\"\n"
    "[Software\\\\Product] 1\n\"v\"=\"64\"\n";

RegistryResult Find(const std::string& text, const char16_t* key, wine_prefix::FoundKey* found) {
  std::vector<char> bytes(text.begin(), text.end());
  RegistryTestBytes source(bytes.data(), bytes.size());
  wine_prefix::LineReader file(&source);
  return wine_prefix::FindMachineKey(&file, key, true, found);
}

TEST(RegistryLoaderRules, ArchitectureLinesWhileNoKeyIsOpen) {
  struct Case {
    const char* name;
    std::string text;
    RegistryResult product;  // Software\Product
    bool redirected;         // found at Software\Wow6432Node\Product
    RegistryResult after;    // System\After
  };
  const std::string header = "WINE REGISTRY Version 2\n";
  const std::string after = "[Unclosed\n#arch=win64x\n[System\\\\After] 1\n";
  const Case cases[] = {
      {"win64", header + "#arch=win64\n" + kKeys, RegistryResult::kFound, true,
       RegistryResult::kAbsent},
      {"win64 and CR", header + "#arch=win64\r\n" + kKeys, RegistryResult::kFound, true,
       RegistryResult::kAbsent},
      {"blanks before", header + "  #arch=win64\n" + kKeys, RegistryResult::kFound, true,
       RegistryResult::kAbsent},
      {"win32", header + "#arch=win32\n" + kKeys, RegistryResult::kFound, false,
       RegistryResult::kAbsent},
      {"unknown: no keys", header + "#arch=win64x\n" + kKeys, RegistryResult::kAbsent, false,
       RegistryResult::kAbsent},
      {"a blank after: unknown", header + "#arch=win64 \n" + kKeys, RegistryResult::kAbsent, false,
       RegistryResult::kAbsent},
      {"conflicting: no keys", header + "#arch=win32\n#arch=win64\n" + kKeys,
       RegistryResult::kAbsent, false, RegistryResult::kAbsent},
      {"repeated", header + "#arch=win64\n#arch=win64\n" + kKeys, RegistryResult::kFound, true,
       RegistryResult::kAbsent},
      {"NUL after the header", header.substr(0, 23) + std::string("\0junk\n", 6) + kKeys,
       RegistryResult::kFound, false, RegistryResult::kAbsent},
      // After a malformed section line no key is open: an unknown line ends
      // the load there, a known one does not.
      {"unknown after a malformed section", header + kKeys + after, RegistryResult::kFound, false,
       RegistryResult::kAbsent},
      {"known after a malformed section",
       header + "#arch=win32\n" + kKeys + "[Unclosed\n#arch=win32\n[System\\\\After] 1\n",
       RegistryResult::kFound, false, RegistryResult::kFound},
      {"conflicting after a malformed section",
       header + "#arch=win32\n" + kKeys + "[Unclosed\n#arch=win64\n[System\\\\After] 1\n",
       RegistryResult::kFound, false, RegistryResult::kAbsent},
      // Within a key, the line is no architecture line.
      {"inside a key", header + kKeys + "#arch=bogus\n[System\\\\After] 1\n",
       RegistryResult::kFound, false, RegistryResult::kFound},
  };
  for (const Case& c : cases) {
    wine_prefix::FoundKey found;
    EXPECT_EQ(Find(c.text, u"Software\\Product", &found), c.product) << c.name;
    if (c.product == RegistryResult::kFound) {
      EXPECT_EQ(found.path.Components(), c.redirected ? 3u : 2u) << c.name;
    }
    wine_prefix::FoundKey after_key;
    EXPECT_EQ(Find(c.text, u"System\\After", &after_key), c.after) << c.name;
  }
}

}  // namespace
