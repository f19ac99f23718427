// ReadProfileString on a prefix made for the test: the file is found through
// dosdevices and read only when it is a regular file; anything else gives the
// default at once, with the buffer always written.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "prefix_tree.h"

namespace {

using installstats::platform::ReadProfileString;

constexpr char16_t kStale = u'#';

class IniPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Prefix();
    Write("quelt5.ini", "[Common]\r\nCompatibleInstall = \"1.2\"\r\n");
    environment_.Set("WINEPREFIX", tree_.Path(""));
  }

  void Write(const std::string& name, const std::string& bytes) {
    tree_.File("drive_c/" + name, bytes);
  }
  std::string Host(const std::string& name) const { return tree_.Path("drive_c/" + name); }

  // The text read, or "<count mismatch>"; the buffer holds stale text first.
  static std::u16string Read(const char16_t* path, std::uint32_t units = 520) {
    std::vector<char16_t> buffer(units, kStale);
    std::uint32_t count =
        ReadProfileString(u"Common", u"CompatibleInstall", u"", buffer.data(), units, path);
    std::u16string text(buffer.data(), count);
    if (buffer[count] != 0 || text.find(u'\0') != std::u16string::npos) {
      return u"<not terminated>";
    }
    return text;
  }

  prefix_tree::PrefixTree tree_;
  prefix_tree::EnvironmentGuard environment_;
};

TEST_F(IniPlatformTest, ReadsTheKey) {
  EXPECT_EQ(Read(u"C:\\quelt5.ini"), u"1.2");
  EXPECT_EQ(Read(u"C:\\quelt5.ini", 3), u"1.");
}

TEST_F(IniPlatformTest, FollowsASymlinkToARegularFile) {
  ASSERT_EQ(symlink("quelt5.ini", Host("link.ini").c_str()), 0);
  EXPECT_EQ(Read(u"C:\\link.ini"), u"1.2");
}

TEST_F(IniPlatformTest, ReadsAFileLargerThanOnePiece) {
  std::string bytes = "[Other]\n";
  for (int i = 0; i < 20000; ++i) {
    bytes += "key" + std::to_string(i) + "=value\n";
  }
  Write("large.ini", bytes + "[Common]\nCompatibleInstall=last\n");
  EXPECT_EQ(Read(u"C:\\large.ini"), u"last");
}

// Wine keeps files it has read and misses a change that leaves the size and
// the time of change as they were; the stand-in keeps nothing.
TEST_F(IniPlatformTest, ReadsTheFileAnewEachTime) {
  struct stat before;
  ASSERT_EQ(stat(Host("quelt5.ini").c_str(), &before), 0);
  EXPECT_EQ(Read(u"C:\\quelt5.ini"), u"1.2");
  Write("quelt5.ini", "[Common]\r\nCompatibleInstall = \"3.4\"\r\n");
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, Host("quelt5.ini").c_str(), times, 0), 0);
  EXPECT_EQ(Read(u"C:\\quelt5.ini"), u"3.4");
}

// A path that leads to no regular file, or a prefix that does not lead to
// the drive: the default.
TEST_F(IniPlatformTest, AnythingButARegularFileThroughThePrefixGivesTheDefault) {
  ASSERT_EQ(mkdir(Host("folder.ini").c_str(), 0755), 0);
  // Opening a FIFO without a writer would wait; reading one whose writer
  // keeps it open would wait too.
  ASSERT_EQ(mkfifo(Host("fifo.ini").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo(Host("open_fifo.ini").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", Host("zero.ini").c_str()), 0);
  ASSERT_EQ(symlink("loop.ini", Host("loop.ini").c_str()), 0);
  ASSERT_EQ(symlink("nowhere.ini", Host("dangling.ini").c_str()), 0);
  int writer = open(Host("open_fifo.ini").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  struct Row {
    const char* what;
    const char* prefix;  // WINEPREFIX, inside the tree
    const char16_t* path;
  };
  const Row rows[] = {
      {"a folder", "", u"C:\\folder.ini"},
      {"a FIFO without a writer", "", u"C:\\fifo.ini"},
      {"a FIFO with a writer", "", u"C:\\open_fifo.ini"},
      {"a link to a device", "", u"C:\\zero.ini"},
      {"a link to itself", "", u"C:\\loop.ini"},
      {"a dangling link", "", u"C:\\dangling.ini"},
      {"no file", "", u"C:\\absent.ini"},
      {"a drive the prefix lacks", "", u"D:\\quelt5.ini"},
      {"an empty path", "", u""},
      {"a prefix that is not there", "absent", u"C:\\quelt5.ini"},
      {"a prefix without dosdevices", "drive_c", u"C:\\quelt5.ini"},
  };
  for (const Row& row : rows) {
    environment_.Set("WINEPREFIX", tree_.Path(row.prefix));
    EXPECT_EQ(Read(row.path), u"") << row.what;
  }
  close(writer);
}

// Wine reads as many bytes as the file reported when it was opened, and no
// more: a /proc file that reports 0 gives nothing, however much it streams.
TEST_F(IniPlatformTest, ReadsNoFurtherThanTheSizeTheFileReportedWhenOpened) {
  char old_name[16] = {};
  ASSERT_EQ(prctl(PR_GET_NAME, old_name), 0);
  ASSERT_EQ(prctl(PR_SET_NAME, "[a]\nb=c"), 0);  // the thread's comm file then holds an INI
  ASSERT_EQ(symlink("/proc/thread-self/comm", Host("comm.ini").c_str()), 0);
  char16_t buffer[16];
  std::uint32_t count = ReadProfileString(u"a", u"b", u"none", buffer, 16, u"C:\\comm.ini");
  prctl(PR_SET_NAME, old_name);
  EXPECT_EQ(std::u16string(buffer, count), u"none");
  // About 256 GiB, for as long as the call would last.
  ASSERT_EQ(symlink("/proc/self/pagemap", Host("pagemap.ini").c_str()), 0);
  EXPECT_EQ(Read(u"C:\\pagemap.ini"), u"");
}

TEST_F(IniPlatformTest, AFileThatGrowsIsReadAsLongAsItWasWhenOpened) {
  std::string lines = "[Common]\n";
  while (lines.size() < (std::size_t{4} << 20)) {
    lines += "; a line that holds no key, read before the file grows\n";
  }
  Write("grows.ini", lines);
  // The key is appended as soon as the file is first read from: its size
  // has been taken by then (on opening, it may not have been yet), and most
  // of it is still to be read.
  int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, Host("grows.ini").c_str(), IN_ACCESS), 0);
  bool appended = false;
  std::thread grower([this, watch, &appended] {
    pollfd opened{watch, POLLIN, 0};
    if (poll(&opened, 1, 30000) == 1) {
      std::ofstream(Host("grows.ini"), std::ios::app) << "CompatibleInstall=grown\n";
      appended = true;
    }
  });
  std::u16string text = Read(u"C:\\grows.ini");
  grower.join();
  close(watch);
  ASSERT_TRUE(appended) << "the file was never read from, so it never grew";
  EXPECT_EQ(text, u"");
  EXPECT_EQ(Read(u"C:\\grows.ini"), u"grown") << "read anew, the grown file holds the key";
}

// Wine takes the low 32 bits of the size: of a file of 4 GiB and 64 bytes it
// reads the first 64, of one of 4 GiB none. The files are sparse.
TEST_F(IniPlatformTest, SizesOf4GiBAndMoreCountOnlyTheirLow32Bits) {
  struct SizeRow {
    const char* name;
    std::string head;
    std::uint64_t tail_at;
    const char16_t* expected;
  };
  const std::string tail = "\n[Common]\nCompatibleInstall=tail\n";
  const std::uint64_t k4GiB = std::uint64_t{1} << 32;
  const SizeRow rows[] = {
      {"4 GiB + 64, key in the first 64", "[Common]\nCompatibleInstall=head\n", k4GiB, u"head"},
      {"4 GiB + 64, key after them", "[Other]\n", k4GiB, u""},
      {"4 GiB, key at the end", "[Other]\n", k4GiB - 64, u""},
  };
  for (const SizeRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::string file = Host("sparse.ini");
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::string head = row.head + std::string(64 - row.head.size(), ' ');
    std::string end = tail + std::string(64 - tail.size(), ' ');
    bool written = pwrite(fd, head.data(), head.size(), 0) == 64 &&
                   pwrite(fd, end.data(), end.size(), static_cast<off_t>(row.tail_at)) == 64;
    struct stat status;
    bool sparse = fstat(fd, &status) == 0 && status.st_blocks * 512 < (std::int64_t{1} << 20);
    close(fd);
    ASSERT_TRUE(written);
    if (!sparse) {
      unlink(file.c_str());
      GTEST_SKIP() << "the build tree's file system keeps no sparse files";
    }
    EXPECT_EQ(Read(u"C:\\sparse.ini"), row.expected);
  }
  unlink(Host("sparse.ini").c_str());
}

TEST_F(IniPlatformTest, CopiesTheDefaultAsWineDoes) {
  char16_t buffer[16];
  EXPECT_EQ(ReadProfileString(u"Common", u"Absent", u"'x'  ", buffer, 16, u"C:\\quelt5.ini"), 1u);
  EXPECT_EQ(std::u16string(buffer), u"x");
  EXPECT_EQ(ReadProfileString(u"Common", u"Absent", u"dflt", buffer, 16, u"C:\\absent.ini"), 4u);
  EXPECT_EQ(std::u16string(buffer), u"dflt");
}

TEST_F(IniPlatformTest, ThreadsReadAtOnce) {
  std::vector<std::thread> threads;
  std::vector<int> right(8, 0);
  for (int& count : right) {
    threads.emplace_back([&count] {
      for (int i = 0; i < 200; ++i) {
        count += Read(u"C:\\quelt5.ini") == u"1.2" ? 1 : 0;
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (int count : right) {
    EXPECT_EQ(count, 200);
  }
}

}  // namespace
