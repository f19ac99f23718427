#ifndef STATSDUMP_TESTS_READ_FILE_H
#define STATSDUMP_TESTS_READ_FILE_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The whole file's bytes, or "" when it cannot be read or is no regular file
// (a device such as /dev/full reads without end).
inline std::string ReadWholeFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    return std::string();
  }
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

#endif  // STATSDUMP_TESTS_READ_FILE_H
