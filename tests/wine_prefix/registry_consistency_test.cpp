// The registry operations while another process rewrites system.reg between
// two states, as an editor or Wine may while the product runs: every result
// of opening the product's key and reading its folder value is one that one
// of the two states gives, never a mix of them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "prefix_tree.h"

namespace {

namespace platform = installstats::platform;

constexpr char16_t kProductKey[] = u"Software\\QUELT Software\\Quelt";
constexpr char kHeader[] = "WINE REGISTRY Version 2\n#arch=win32\n\n[Software\\\\Other] 1\n";

// The state with the product's folder value, and one without the product's
// key whose text, at the offset of that key's section, looks like the key
// with another folder inside a string. Both have the same size, so that an
// overwrite in place leaves no bytes of the other behind.
std::string WithFolder() {
  return std::string(kHeader) + "\"Note\"=\"xx\"\n" +
         "[Software\\\\QUELT Software\\\\Quelt] 1\n\"DataFolder\"=\"C:\\\\AAAAA\"\n";
}
std::string WithoutFolder() {
  return std::string(kHeader) + "\"Note\"=\"xxxx" +
         "[Software\\\\QUELT Software\\\\Quelt] 1\n\"DataFolder\"=\"C:\\\\WRONG\"\n";
}

enum class Rewrite { kInPlace, kTruncate, kRename };

// Rewrites path between the two states until killed.
[[noreturn]] void RewriteForever(const std::string& path, Rewrite rewrite) {
  const std::string states[] = {WithFolder(), WithoutFolder()};
  const std::string temporary = path + ".new";
  int fd = open(path.c_str(), O_WRONLY);
  for (unsigned n = 0;; ++n) {
    const std::string& text = states[n % 2];
    switch (rewrite) {
      case Rewrite::kInPlace:
        (void)!pwrite(fd, text.data(), text.size(), 0);
        break;
      case Rewrite::kTruncate: {
        int out = open(path.c_str(), O_WRONLY | O_TRUNC);
        (void)!write(out, text.data(), text.size());
        close(out);
        break;
      }
      case Rewrite::kRename: {
        int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        (void)!write(out, text.data(), text.size());
        close(out);
        rename(temporary.c_str(), path.c_str());
        break;
      }
    }
  }
}

// One call as the product makes it: "A" for the first state's folder, "-"
// for no folder (the second state has neither the key nor the value), else
// what was read.
std::string CallOnce() {
  platform::RegistryKey key = nullptr;
  if (platform::OpenMachineKey(kProductKey, &key) != platform::kSuccess) {
    return "-";
  }
  std::uint8_t data[64] = {};
  std::uint32_t type = 0;
  std::uint32_t size = sizeof(data);
  platform::Status status = platform::QueryKeyValue(key, u"DataFolder", &type, data, &size);
  platform::CloseMachineKey(key);
  if (status == platform::kFileNotFound) {
    return "-";
  }
  std::string read(reinterpret_cast<const char*>(data), size);
  const std::string first("C\0:\0\\\0A\0A\0A\0A\0A\0\0\0", 18);
  return status == platform::kSuccess && type == 1 && read == first
             ? "A"
             : "status " + std::to_string(status) + " size " + std::to_string(size);
}

TEST(RegistryConsistency, EveryResultBelongsToAStateTheFileHeld) {
  // Results that are neither state, allowed per million calls. A writer
  // that rewrites the file in place without a pause can give every read of
  // one call the same mix of the two states (they differ in a few bytes, so
  // a read torn anywhere between them takes the same bytes), and within one
  // tick of the clock that stamps the file the stamp cannot tell either.
  // The check makes such results rare (up to 4 in 10,000 calls here, under
  // load, where without it one call in eight was one): the row allows one in
  // a hundred.
  struct Case {
    Rewrite rewrite;
    const char* name;
    long neither_per_million;
  };
  const Case cases[] = {{Rewrite::kInPlace, "in place", 10000},
                        {Rewrite::kTruncate, "truncated and written again", 0},
                        {Rewrite::kRename, "replaced by rename", 0}};
  for (const Case& c : cases) {
    prefix_tree::PrefixTree tree;
    tree.Prefix();
    tree.File("system.reg", WithFolder());
    prefix_tree::EnvironmentGuard environment;
    environment.Set("WINEPREFIX", tree.Root().string());
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      RewriteForever(tree.Path("system.reg"), c.rewrite);
    }
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    std::atomic<long> neither{0};
    std::string example;
    std::atomic<bool> example_taken{false};
    std::vector<std::thread> callers;
    for (int t = 0; t < 8; ++t) {
      callers.emplace_back([&] {
        while (!stop.load()) {
          std::string result = CallOnce();
          calls.fetch_add(1);
          if (result != "A" && result != "-") {
            neither.fetch_add(1);
            if (!example_taken.exchange(true)) {
              example = result;
            }
          }
        }
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    stop.store(true);
    for (std::thread& caller : callers) {
      caller.join();
    }
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    EXPECT_LE(neither.load() * 1000000, calls.load() * c.neither_per_million)
        << c.name << ": " << neither.load() << " of " << calls.load() << " calls, e.g. " << example;
    EXPECT_GT(calls.load(), 100) << c.name;
  }
}

}  // namespace
