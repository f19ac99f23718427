#ifndef STATSDUMP_TESTS_READ_FILE_H
#define STATSDUMP_TESTS_READ_FILE_H

#include <fstream>
#include <iterator>
#include <string>

// The whole file's bytes, or "" when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

#endif  // STATSDUMP_TESTS_READ_FILE_H
