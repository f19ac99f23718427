// What the stand-in's tests build on: a prefix-shaped tree of folders, files
// and links made for a test under the build tree, and a guard for the
// environment variables a test changes.
#ifndef INSTALLSTATS_TESTS_WINE_PREFIX_PREFIX_TREE_H
#define INSTALLSTATS_TESTS_WINE_PREFIX_PREFIX_TREE_H

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace prefix_tree {

// Sets and unsets variables; puts back on destruction what each was before
// this guard first changed it.
class EnvironmentGuard {
 public:
  EnvironmentGuard() = default;
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;
  ~EnvironmentGuard();

  void Set(const char* name, const std::string& value);
  void Unset(const char* name);

 private:
  void Save(const char* name);

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A fresh folder below the tests' scratch folder. It is removed on
// destruction unless the test (or, for a tree shared by a suite, the suite)
// has failed, so that a failure can be looked at.
class PrefixTree {
 public:
  PrefixTree();
  PrefixTree(const PrefixTree&) = delete;
  PrefixTree& operator=(const PrefixTree&) = delete;
  ~PrefixTree();

  const std::filesystem::path& Root() const { return root_; }
  // The path of relative inside the tree, as text.
  std::string Path(const std::string& relative) const;

  // Each makes the folders above what it makes.
  void Folder(const std::string& relative) const;
  void File(const std::string& relative, const std::string& bytes) const;
  void Link(const std::string& target, const std::string& relative) const;

  // A prefix at relative ("" for the root): drive_c, and dosdevices/c:
  // leading to it.
  void Prefix(const std::string& relative = "") const;

 private:
  std::filesystem::path root_;
};

}  // namespace prefix_tree

#endif  // INSTALLSTATS_TESTS_WINE_PREFIX_PREFIX_TREE_H
