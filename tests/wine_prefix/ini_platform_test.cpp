// ReadProfileString on a prefix made for the test: the file is found through
// dosdevices and read only when it is a regular file; anything else gives the
// default at once, with the buffer always written.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

using installstats::platform::ReadProfileString;

constexpr char16_t kStale = u'#';

class IniPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ini_platform_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    prefix_ = pattern;
    ASSERT_EQ(mkdir((prefix_ + "/drive_c").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((prefix_ + "/dosdevices").c_str(), 0755), 0);
    ASSERT_EQ(symlink("../drive_c", (prefix_ + "/dosdevices/c:").c_str()), 0);
    Write("quelt5.ini", "[Common]\r\nCompatibleInstall = \"1.2\"\r\n");
    setenv("WINEPREFIX", prefix_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("WINEPREFIX");
    std::string command = "rm -rf '" + prefix_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(prefix_ + "/drive_c/" + name, std::ios::binary) << bytes;
  }
  std::string Host(const std::string& name) const { return prefix_ + "/drive_c/" + name; }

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

  std::string prefix_;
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

TEST_F(IniPlatformTest, AnythingButARegularFileGivesTheDefault) {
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
  for (const char16_t* path :
       {u"C:\\folder.ini", u"C:\\fifo.ini", u"C:\\open_fifo.ini", u"C:\\zero.ini", u"C:\\loop.ini",
        u"C:\\dangling.ini", u"C:\\absent.ini", u"D:\\quelt5.ini", u""}) {
    SCOPED_TRACE(std::string(path, path + std::char_traits<char16_t>::length(path)));
    EXPECT_EQ(Read(path), u"");
  }
  close(writer);
}

TEST_F(IniPlatformTest, MissingPrefixGivesTheDefault) {
  setenv("WINEPREFIX", (prefix_ + "/absent").c_str(), 1);
  EXPECT_EQ(Read(u"C:\\quelt5.ini"), u"");
  // No dosdevices folder at all.
  setenv("WINEPREFIX", (prefix_ + "/drive_c").c_str(), 1);
  EXPECT_EQ(Read(u"C:\\quelt5.ini"), u"");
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
