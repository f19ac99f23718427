#include "prefix_tree.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

namespace prefix_tree {
namespace fs = std::filesystem;

EnvironmentGuard::~EnvironmentGuard() {
  for (auto entry = saved_.rbegin(); entry != saved_.rend(); ++entry) {
    if (entry->second) {
      setenv(entry->first.c_str(), entry->second->c_str(), 1);
    } else {
      unsetenv(entry->first.c_str());
    }
  }
}

void EnvironmentGuard::Save(const char* name) {
  for (const auto& entry : saved_) {
    if (entry.first == name) {
      return;
    }
  }
  const char* old = std::getenv(name);
  saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
}

void EnvironmentGuard::Set(const char* name, const std::string& value) {
  Save(name);
  setenv(name, value.c_str(), 1);
}

void EnvironmentGuard::Unset(const char* name) {
  Save(name);
  unsetenv(name);
}

PrefixTree::PrefixTree() {
  fs::create_directories(INSTALLSTATS_TEST_SCRATCH);
  std::string pattern = std::string(INSTALLSTATS_TEST_SCRATCH) + "/tree-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make " << pattern;
  }
  root_ = pattern;
}

PrefixTree::~PrefixTree() {
  const auto* unit = ::testing::UnitTest::GetInstance();
  bool failed = false;
  if (const auto* test = unit->current_test_info()) {
    failed = test->result()->Failed();
  } else if (const auto* suite = unit->current_test_suite()) {
    failed = suite->Failed();
  }
  if (!failed) {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
}

std::string PrefixTree::Path(const std::string& relative) const {
  return relative.empty() ? root_.string() : (root_ / relative).string();
}

void PrefixTree::Folder(const std::string& relative) const {
  fs::create_directories(root_ / relative);
}

void PrefixTree::File(const std::string& relative, const std::string& bytes) const {
  fs::path file = root_ / relative;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

void PrefixTree::Link(const std::string& target, const std::string& relative) const {
  fs::path link = root_ / relative;
  fs::create_directories(link.parent_path());
  fs::create_symlink(target, link);
}

void PrefixTree::Prefix(const std::string& relative) const {
  fs::path prefix = relative.empty() ? root_ : root_ / relative;
  fs::create_directories(prefix / "drive_c");
  fs::create_directories(prefix / "dosdevices");
  fs::create_symlink("../drive_c", prefix / "dosdevices" / "c:");
}

}  // namespace prefix_tree
