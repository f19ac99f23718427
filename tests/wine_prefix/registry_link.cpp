#include "registry_link.h"

namespace prefix_tree {

std::string RegistryLinkSection(const std::string& key, const std::string& target,
                                std::size_t bytes_per_line, const char* hive) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text =
      "[" + key + "] 1797959237\n#time=1dd9236e5fb0710\n#link\n" + "\"SymbolicLinkValue\"=hex(6):";
  const std::string full = hive + target;
  std::size_t written = 0;
  auto write_byte = [&](unsigned char byte) {
    if (written != 0) {
      text += bytes_per_line != 0 && written % bytes_per_line == 0 ? ",\\\n  " : ",";
    }
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
    ++written;
  };
  for (char c : full) {
    write_byte(static_cast<unsigned char>(c));  // UTF-16LE: the ASCII byte, then 0
    write_byte(0);
  }
  return text + "\n";
}

}  // namespace prefix_tree
