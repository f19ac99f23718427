#include "product_prefix.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "registry_link.h"

namespace prefix_tree {

void MakeProductPrefix(const PrefixTree& tree, const std::string& relative,
                       const ProductPrefix& prefix) {
  const std::string at = relative.empty() ? "" : relative + "/";
  tree.Prefix(relative);
  std::ifstream corpus(std::filesystem::path(INSTALLSTATS_REGISTRY_CORPUS) / prefix.corpus_file,
                       std::ios::binary);
  std::stringstream text;
  text << corpus.rdbuf();
  const std::string software = prefix.software;
  const bool in_user_hive = std::string(prefix.value_file) == "user.reg";
  text << "\n"
       << RegistryLinkSection(software + "\\\\QUELT Software", software + "\\Vendor Target", 0,
                              in_user_hive ? kUserHive : kMachineHive);
  const std::string key = "\n[" + software + "\\\\Vendor Target\\\\Quelt] 1797959245\n" +
                          "#time=1dd9236eab1b3a8\n\"DataFolder\"=\"C:\\\\Quelt\"\n";
  if (in_user_hive) {
    tree.File(at + "system.reg", text.str());
    tree.File(at + "user.reg",
              "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
              "\n#arch=win32\n" +
                  key);
  } else {
    tree.File(at + "system.reg", text.str() + key);
  }
  tree.File(at + "drive_c/Quelt/quelt5.ini",
            "\xef\xbb\xbf[Common]\r\nCompatibleInstall=5.2.0.1184 \xc3\xa9\r\n");
}

}  // namespace prefix_tree
