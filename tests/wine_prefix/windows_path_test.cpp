// The path resolver: its text rules, its reading of host names, and whole
// paths resolved on a prefix-shaped tree. The expected results are what Wine
// itself gave for the same paths on the same kind of tree.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/wine_prefix/common/name_case.h"
#include "platform/wine_prefix/paths/windows_path.h"
#include "platform/wine_prefix/paths/windows_path_lookup.h"
#include "platform/wine_prefix/paths/windows_path_text.h"
#include "prefix_tree.h"
#include "utf16_bytes.h"

namespace installstats::wine_prefix {
namespace {

// A path as a failure names it.
std::string Named(std::u16string_view path) {
  return "path \"" + test_text::Readable(path) + "\"";
}

// Runs FullPathName and returns only the units it reports as written. The kind goes out through
// the pointer, because a device name or a refused path has no text to return and the caller must
// still tell the two apart.
std::u16string Full(const std::u16string& path, FullPathKind* kind) {
  // The full form can be longer than the text given, so the room is computed from the input
  // length: "Sub\s.ini" has 9 units and becomes "C:\Sub\s.ini" with 12.
  std::u16string out(FullPathRoom(path.size()), u'\0');
  std::size_t length = 0;
  *kind = FullPathName(path.data(), path.size(), out.data(), &length);
  // Only these two kinds carry text. For the others the buffer is cut to nothing, whatever it
  // holds, which is why the table gives u"" for each device and each refused path.
  bool written = *kind == FullPathKind::kPath || *kind == FullPathKind::kHostPath;
  out.resize(written ? length : 0);
  return out;
}

// One row of the full-form table. For kDevice and kNone the full text must be u"", since Full
// returns an empty string for them.
struct FullPathCase {
  const char16_t* path;
  FullPathKind kind;
  const char16_t* full;
};

// Checks the text rules alone, with no tree on disk. Small differences in the last name matter:
// "C:\Dir\.." climbs and gives "C:\", while "C:\Dir\.. " with a trailing space is a name that
// loses its space and dots, leaving "C:\Dir\". The kind and the text are compared separately, so a
// failing row shows which of them went astray.
TEST(WindowsPathText, FullFormsAreWinesOwn) {
  const FullPathCase cases[] = {
      {u"C:\\a.ini", FullPathKind::kPath, u"C:\\a.ini"},
      {u"c:/Dir//Sub/\\file.ini", FullPathKind::kPath, u"c:\\Dir\\Sub\\file.ini"},
      {u"\\a.ini", FullPathKind::kPath, u"C:\\a.ini"},
      {u"\\:a.ini", FullPathKind::kPath, u"C:\\:a.ini"},
      {u"::\\a.ini", FullPathKind::kPath, u"::\\a.ini"},
      {u"Sub\\s.ini", FullPathKind::kPath, u"C:\\Sub\\s.ini"},
      {u"D:Sub\\s.ini", FullPathKind::kPath, u"D:\\Sub\\s.ini"},
      {u"C:..\\a.ini", FullPathKind::kPath, u"C:\\a.ini"},
      {u"C:\\..\\..\\a.ini", FullPathKind::kPath, u"C:\\a.ini"},
      {u"C:\\x\\..\\Dir.\\b.ini", FullPathKind::kPath, u"C:\\Dir\\b.ini"},
      // One trailing dot of a folder's name goes, every trailing dot and
      // space of the last name.
      {u"C:\\Dir..\\b.ini", FullPathKind::kPath, u"C:\\Dir.\\b.ini"},
      {u"C:\\Dir. .\\b.ini", FullPathKind::kPath, u"C:\\Dir. \\b.ini"},
      {u"C:\\...\\a.ini", FullPathKind::kPath, u"C:\\..\\a.ini"},
      {u"C:\\Dir\\b.ini. .", FullPathKind::kPath, u"C:\\Dir\\b.ini"},
      {u"C:\\ lead.ini", FullPathKind::kPath, u"C:\\ lead.ini"},
      {u"C:\\Dir\\.. ", FullPathKind::kPath, u"C:\\Dir\\"},
      {u"C:\\Dir\\..", FullPathKind::kPath, u"C:\\"},
      {u"C:\\Dir\\.", FullPathKind::kPath, u"C:\\Dir"},
      {u"C:\\Dir\\.\\", FullPathKind::kPath, u"C:\\Dir\\"},
      {u"C:\\Dir\\ .\\..\\a.ini", FullPathKind::kPath, u"C:\\Dir\\a.ini"},
      // After \\?\ or \\.\ the drive is a name like any other.
      {u"//?/C:/Dir/../a.ini", FullPathKind::kPath, u"\\\\?\\C:\\a.ini"},
      {u"\\\\?\\C:\\..\\a.ini", FullPathKind::kPath, u"\\\\?\\a.ini"},
      {u"\\\\?\\C:\\.", FullPathKind::kPath, u"\\\\?\\C:"},
      {u"\\\\.\\C:\\Dir..\\b.ini", FullPathKind::kPath, u"\\\\.\\C:\\Dir.\\b.ini"},
      {u"\\\\?", FullPathKind::kPath, u"\\\\.\\"},
      {u"\\\\?\\C:\\nul", FullPathKind::kPath, u"\\\\?\\C:\\nul"},
      // DOS devices, by the last name as written.
      {u"C:\\Dir\\nul.ini", FullPathKind::kDevice, u""},
      {u"NUL .txt.ini", FullPathKind::kDevice, u""},
      {u"C:\\con:x", FullPathKind::kDevice, u""},
      {u"C:\\com9", FullPathKind::kDevice, u""},
      {u"C:\\conout$.x", FullPathKind::kDevice, u""},
      {u"C:\\com0.ini", FullPathKind::kPath, u"C:\\com0.ini"},
      {u"C:\\com10", FullPathKind::kPath, u"C:\\com10"},
      {u"C:\\CLOCK$", FullPathKind::kPath, u"C:\\CLOCK$"},
      {u"C:\\ nul", FullPathKind::kPath, u"C:\\ nul"},
      {u"C:\\nul\\.", FullPathKind::kPath, u"C:\\nul"},
      {u"C:\\nul\\a.ini", FullPathKind::kPath, u"C:\\nul\\a.ini"},
      // Network shares and host paths.
      {u"\\\\server\\share\\a.ini", FullPathKind::kNone, u""},
      {u"\\/a.ini", FullPathKind::kNone, u""},
      {u"/work/../x/a.ini.", FullPathKind::kHostPath, u"C:\\x\\a.ini"},
      {u"", FullPathKind::kNone, u""},
  };
  for (const FullPathCase& test : cases) {
    FullPathKind kind;
    std::u16string full = Full(test.path, &kind);
    EXPECT_EQ(kind, test.kind) << Named(test.path);
    EXPECT_EQ(full, std::u16string(test.full)) << Named(test.path);
  }
}

// Feeds full forms straight to SplitFullPath, so the rows must already be written as FullPathName
// would leave them. Refused are forms with no last name ("C:\Dir\"), with no letter drive
// ("1:\a.ini", "\\?\a.ini"), and with a wildcard, control character, quote or bar in any name, a
// folder's included ("C:\a|b\c"). A colon inside a name is allowed.
TEST(WindowsPathText, SplitKeepsOnlyWhatCanNameAFile) {
  // The drive is expected in lower case however the path spells it: "Z:\a:b.ini" gives 'z'. A zero
  // in an accepted row means a host path with no drive; in a refused row it is only a filler.
  struct SplitCase {
    const char16_t* full;
    bool names_file;
    char drive;
  };
  const SplitCase cases[] = {
      {u"c:\\Dir\\b.ini", true, 'c'},
      {u"Z:\\a:b.ini", true, 'z'},
      {u"\\\\?\\D:\\a.ini", true, 'd'},
      {u"\\\\.\\q:\\a.ini", true, 'q'},
      {u"\\\\?\\UNIX\\etc\\a", true, '\0'},
      {u"C:\\Dir\\", false, 0},
      {u"C:\\", false, 0},
      {u"\\\\?\\C:", false, 0},
      {u"\\\\?\\C:\\..\\a.ini", false, 0},
      {u"\\\\?\\a.ini", false, 0},
      {u"1:\\a.ini", false, 0},
      {u"C:\\a*.ini", false, 0},
      {u"C:\\a\x1f.ini", false, 0},
      {u"C:\\a\".ini", false, 0},
      {u"C:\\a|b\\c", false, 0},
  };
  for (const SplitCase& test : cases) {
    std::u16string full(test.full);
    PathTarget target{};
    bool names_file = SplitFullPath(full.data(), full.size(), &target);
    EXPECT_EQ(names_file, test.names_file) << Named(full);
    // A refused path promises nothing about the target, so the drive is compared only after a
    // successful split.
    if (names_file) {
      EXPECT_EQ(target.drive, test.drive) << Named(full);
    }
  }
}

// A pair matches only when each unit is the other's single counterpart. Final sigma U+03C2 has the
// capital U+03A3, but the small form of that capital is U+03C3, so U+03C2 and U+03A3 do not match.
// The Kelvin sign fails against k for the same reason: the capital of k is the plain K.
TEST(WindowsPathCase, OnlyOneToOnePairsOfTheBmpMatch) {
  struct CaseRow {
    const char* what;
    char16_t a;
    char16_t b;
    bool match;
  };
  const CaseRow rows[] = {
      {"ASCII", u'a', u'A', true},
      {"Latin-1", u'\u00e9', u'\u00c9', true},
      {"y diaeresis", u'\u00ff', u'\u0178', true},
      {"sigma", u'\u03c3', u'\u03a3', true},
      {"turned a", u'\u0250', u'\u2c6f', true},
      {"Georgian Mtavruli", u'\u10d0', u'\u1c90', true},
      {"Cherokee", u'\uab70', u'\u13a0', true},
      {"Greek with ypogegrammeni", u'\u1f80', u'\u1f88', true},
      {"dz digraph", u'\u01c6', u'\u01c4', true},
      {"final sigma", u'\u03c2', u'\u03a3', false},
      {"dotless i", u'\u0131', u'I', false},
      {"dotted I", u'\u0130', u'i', false},
      {"Kelvin sign", u'\u212a', u'k', false},
      {"title-case digraph, upper", u'\u01c5', u'\u01c4', false},
      {"title-case digraph, lower", u'\u01c5', u'\u01c6', false},
      {"micro sign", u'\u00b5', u'\u039c', false},
      {"long s", u'\u017f', u'S', false},
      {"sharp s", u'\u00df', u'\u1e9e', false},
      {"ohm sign", u'\u2126', u'\u03c9', false},
  };
  // The row's description labels a failure, because many of these units look alike or do not
  // print.
  for (const CaseRow& row : rows) {
    EXPECT_EQ(UnitsMatchIgnoringCase(row.a, row.b), row.match) << row.what;
  }
}

// What counts here is how many U+FFFD units stand for a broken sequence, since one too many or too
// few makes a name unreachable. A sequence cut short, such as E0 A0 before y, gives one; an
// overlong E0 80 80 gives two; F5 80 80 80, beyond the last code point, gives one for each of its
// four bytes.
TEST(WindowsPathNames, IllFormedHostNamesReadAsWineReadsThem) {
  // Each name is framed by x and y, so that a decoder swallowing a neighbour of the broken bytes
  // is noticed. The letter y also ends the hex escape before it, which a letter from a to f would
  // extend.
  struct NameCase {
    const char* bytes;
    const char16_t* units;
  };
  // Each row: the bytes of a host name, and the units Wine listed for it.
  const NameCase cases[] = {
      {"x\x80y", u"x\ufffdy"},
      {"x\xc0\x80y", u"x\ufffd\ufffdy"},
      {"x\xc2\x80y", u"x\u0080y"},
      {"x\xc2\x41y", u"x\ufffdAy"},
      {"x\xc2\xc2\x80y", u"x\ufffd\u0080y"},
      {"x\xe0\x80y", u"x\ufffdy"},
      {"x\xe0\x80\x80y", u"x\ufffd\ufffdy"},
      {"x\xe0\xa0y", u"x\ufffdy"},
      {"x\xe1\x80\x41y", u"x\ufffdAy"},
      {"x\xed\xa0\x80y", u"x\ufffd\ufffdy"},
      {"x\xed\x9f\xbfy", u"x\ud7ffy"},
      {"x\xef\xbf\xbfy", u"x\uffffy"},
      {"x\xf0\x80\x80y", u"x\ufffd\ufffdy"},
      {"x\xf0\x80\x80\x80y", u"x\ufffd\ufffd\ufffdy"},
      {"x\xf0\x90\x80y", u"x\ufffdy"},
      {"x\xf0\x90\x80\x80y", u"x\U00010000y"},
      {"x\xf4\x90\x80\x80y", u"x\ufffd\ufffd\ufffdy"},
      {"x\xf5\x80\x80\x80y", u"x\ufffd\ufffd\ufffd\ufffdy"},
      {"x\xe2\x41\xacy", u"x\ufffdA\ufffdy"},
      {"x\xffy", u"x\ufffdy"},
  };
  for (const NameCase& test : cases) {
    std::u16string units(test.units);
    EXPECT_TRUE(HostNameMatches(test.bytes, units.data(), units.size())) << test.bytes;
    // With its last unit gone, the text is a mere beginning of the host name. It must not match:
    // the comparison has to use up both sides.
    units.pop_back();
    EXPECT_FALSE(HostNameMatches(test.bytes, units.data(), units.size())) << test.bytes;
  }
  // Beyond the BMP, letter case plays no part.
  std::u16string deseret_small(u"\U00010428");
  // The bytes are U+10400, the capital of U+10428. In UTF-16 they are D801 DC00 and D801 DC28, so
  // the high halves agree and the low halves alone must keep the names apart.
  EXPECT_FALSE(HostNameMatches("\xf0\x90\x90\x80", deseret_small.data(), deseret_small.size()));
}

// Encoding is the way from a Windows name to the bytes looked up on the host, so a name that has
// no valid UTF-8 form or does not fit must be refused rather than shortened.
TEST(WindowsPathNames, EncodingRefusesLoneSurrogatesAndOverlongNames) {
  // One byte more than the longest name, for the terminator: the result is read below as a C
  // string.
  char out[kHostNameMax + 1];
  std::u16string pair(u"a\U00010400");
  ASSERT_TRUE(EncodeHostName(pair.data(), pair.size(), out));
  EXPECT_EQ(std::string(out), "a\xf0\x90\x90\x80");
  const char16_t lone_high[] = {u'a', 0xD800, u'b'};
  const char16_t lone_low[] = {0xDC00};
  EXPECT_FALSE(EncodeHostName(lone_high, 3, out));
  EXPECT_FALSE(EncodeHostName(lone_low, 1, out));
  // The limit counts bytes, not units: 255 letters n take 255 bytes and fit, while 128 units of
  // U+00E9 take two bytes each, 256 in all, and do not.
  std::u16string longest(255, u'n');
  EXPECT_TRUE(EncodeHostName(longest.data(), longest.size(), out));
  std::u16string too_long(128, u'\u00e9');  // 256 bytes
  EXPECT_FALSE(EncodeHostName(too_long.data(), too_long.size(), out));
}

// A prefix-shaped tree: dosdevices with c: (drive_c), d: (a folder beside
// the prefix), z: (the host's root), a dangling y:, an x: that is a file and
// an upper-case E: that Wine ignores.
class WindowsPathResolution : public ::testing::Test {
 protected:
  // The tree is built once and shared by the tests of the suite, so a test that adds to it must
  // use names no other test expects to be missing. The root and prefix strings have to be set
  // before MakeTree, whose helpers build their paths from them.
  static void SetUpTestSuite() {
    tree_ = new prefix_tree::PrefixTree;
    root_ = new std::string(tree_->Path(""));
    prefix_ = new std::string(*root_ + "/prefix");
    MakeTree();
  }

  static void TearDownTestSuite() {
    delete tree_;  // kept when a test of the suite failed
    delete root_;
    delete prefix_;
    delete longest_;
  }

  // mkdir makes one level only, so a folder's parent has to be created before it.
  static void Folder(const std::string& path) { mkdir((*root_ + "/" + path).c_str(), 0755); }
  // The folder must already exist, since opening a stream does not create one. The stream is a
  // temporary, so the file is flushed and closed by the end of the statement.
  static void File(const std::string& path) {
    std::ofstream((*root_ + "/" + path).c_str()) << "[s]\nk=" << path << "\n";
  }
  // symlink does not look at its target, which is what lets the tree hold dangling links and
  // loops. A relative target counts from the link's own folder: "../../ddrive" in
  // prefix/dosdevices leads to ddrive beside the prefix.
  static void Link(const std::string& target, const std::string& path) {
    ASSERT_EQ(symlink(target.c_str(), (*root_ + "/" + path).c_str()), 0) << path;
  }

  static void MakeTree() {
    // Parents stand before their children in this list; Folder depends on that order.
    for (const char* folder :
         {"prefix", "prefix/dosdevices", "prefix/drive_c", "prefix/drive_c/windows",
          "prefix/drive_c/Dir", "prefix/drive_c/Dir/Sub", "prefix/drive_c/DirF",
          "prefix/drive_c/Cd", "prefix/drive_c/Bad", "prefix/drive_c/Long", "ddrive",
          "ddrive/Sub"}) {
      Folder(folder);
    }
    Link("../drive_c", "prefix/dosdevices/c:");
    Link("../../ddrive", "prefix/dosdevices/d:");
    Link("../../ddrive", "prefix/dosdevices/E:");
    Link("/", "prefix/dosdevices/z:");
    Link("/nonexistent-drive", "prefix/dosdevices/y:");
    Link("../../xfile", "prefix/dosdevices/x:");
    // w: begins inside c:, so a host path below Dir lies under two drives and a test can see which
    // of them is chosen.
    Link("../drive_c/Dir", "prefix/dosdevices/w:");
    // Needs a host file system that tells letter case apart: the folder DirF stands beside a file
    // dirf, and casea.ini exists in three spellings. The name with the sharp s is split into two
    // literals because the e after it would otherwise be read as part of the hex escape.
    for (const char* file : {"xfile",
                             "ddrive/a.ini",
                             "ddrive/Sub/s.ini",
                             "prefix/drive_c/a.ini",
                             "prefix/drive_c/quelt5.ini",
                             "prefix/drive_c/windows/quelt5.ini",
                             "prefix/drive_c/Dir/b.ini",
                             "prefix/drive_c/Dir/Sub/file.ini",
                             "prefix/drive_c/dirf",
                             "prefix/drive_c/DirF/x.ini",
                             "prefix/drive_c/Cd/casea.ini",
                             "prefix/drive_c/Cd/CaseA.ini",
                             "prefix/drive_c/Cd/CASEA.INI",
                             "prefix/drive_c/\xc3\x89.ini",
                             "prefix/drive_c/\xcf\x83.ini",
                             "prefix/drive_c/stra\xc3\x9f"
                             "e.ini",
                             "prefix/drive_c/\xc4\xb1.ini",
                             "prefix/drive_c/\xe2\x84\xaa.ini",
                             "prefix/drive_c/\xc7\x85.ini",
                             "prefix/drive_c/\xf0\x90\x90\x80.ini",
                             "prefix/drive_c/Bad/\xff.ini",
                             "prefix/drive_c/nul.ini",
                             "prefix/drive_c/a:b.ini",
                             "prefix/drive_c/dot.",
                             "prefix/drive_c/sp.ini ",
                             "prefix/drive_c/ lead.ini"}) {
      File(file);
    }
    Link("Dir", "prefix/drive_c/linkdir");
    Link("a.ini", "prefix/drive_c/link.ini");
    Link("nothere", "prefix/drive_c/dangling.ini");
    // The two links point at each other, so following either one ends in an error from the system
    // and not at a file.
    Link("loop2", "prefix/drive_c/loop1");
    Link("loop1", "prefix/drive_c/loop2");
    Link("..", "prefix/drive_c/Dir/up");
    ASSERT_EQ(mkfifo((*prefix_ + "/drive_c/fifo.ini").c_str(), 0644), 0);
    // C:\Long\<195 d>\<55 f> is 259 units, the longest full path that counts.
    std::string folder = "prefix/drive_c/Long/" + std::string(195, 'd');
    Folder(folder);
    File(folder + "/" + std::string(55, 'f'));
    // One unit past the limit: 8 for "C:\Long\", 195, 1 for the separator and 56 make 260. The
    // file really exists, so a lookup that finds nothing can be put down to the length alone.
    File(folder + "/" + std::string(56, 'f'));
    longest_ = new std::string(195, 'd');
  }

  // The host path found, relative to the tree, or "-" for none.
  static std::string Resolve(const std::u16string& path) {
    HostPath file;
    if (!ResolveWindowsPath(prefix_->c_str(), path.c_str(), &file)) {
      return "-";
    }
    std::string found = file.CStr();
    // The slash belongs to the comparison, so a neighbour whose name merely begins like the root
    // is not cut. A path outside the tree comes back whole, which makes it stand out in a failure.
    // Only the leading root goes; under z: the root appears a second time and stays.
    return found.compare(0, root_->size() + 1, *root_ + "/") == 0 ? found.substr(root_->size() + 1)
                                                                  : found;
  }

  // The entries of a folder matching name regardless of ASCII case, first
  // in the folder's own order.
  static std::string FirstCaseMatch(const std::string& folder, const std::string& name) {
    // The order readdir gives depends on the file system, so the expected match cannot be written
    // into a test and is read from the same folder the resolver searches.
    DIR* listing = opendir((*root_ + "/" + folder).c_str());
    std::string first = "-";
    while (dirent* entry = readdir(listing)) {
      if (strcasecmp(entry->d_name, name.c_str()) == 0) {
        // Copied into a string at once, because the entry belongs to the listing and does not
        // outlive it.
        first = folder + "/" + entry->d_name;
        break;
      }
    }
    closedir(listing);
    return first;
  }

  // Owned by the suite: made in SetUpTestSuite and MakeTree, deleted in TearDownTestSuite. They
  // are pointers because a static of the class would otherwise be built before the tests start.
  static prefix_tree::PrefixTree* tree_;
  static std::string* root_;
  static std::string* prefix_;
  static std::string* longest_;
};

prefix_tree::PrefixTree* WindowsPathResolution::tree_ = nullptr;
std::string* WindowsPathResolution::root_ = nullptr;
std::string* WindowsPathResolution::prefix_ = nullptr;
std::string* WindowsPathResolution::longest_ = nullptr;

struct ResolutionCase {
  const char16_t* path;
  const char* found;  // relative to the tree, "-" for no file
};

// Takes the resolver as a function pointer because Resolve is a protected member of the fixture: a
// test body may name it, this free function may not.
void ExpectResolutions(const std::vector<ResolutionCase>& cases,
                       std::string (*resolve)(const std::u16string&)) {
  for (const ResolutionCase& test : cases) {
    EXPECT_EQ(resolve(test.path), test.found) << Named(test.path);
  }
}

TEST_F(WindowsPathResolution, DrivesAndFormsOfPath) {
  ExpectResolutions(
      {
          {u"C:\\a.ini", "prefix/dosdevices/c:/a.ini"},
          {u"c:/A.INI", "prefix/dosdevices/c:/a.ini"},
          {u"\\a.ini", "prefix/dosdevices/c:/a.ini"},
          {u"C:a.ini", "prefix/dosdevices/c:/a.ini"},
          {u"Dir\\b.ini", "prefix/dosdevices/c:/Dir/b.ini"},
          {u"D:Sub\\S.INI", "prefix/dosdevices/d:/Sub/s.ini"},
          {u"d:\\a.ini", "prefix/dosdevices/d:/a.ini"},
          {u"W:\\Sub\\file.ini", "prefix/dosdevices/w:/Sub/file.ini"},
          {u"\\\\?\\C:\\Dir\\..\\a.ini", "prefix/dosdevices/c:/a.ini"},
          {u"\\\\.\\c:/Dir/b.ini.", "prefix/dosdevices/c:/Dir/b.ini"},
          // A bare name is looked for in C:\windows.
          {u"quelt5.ini", "prefix/dosdevices/c:/windows/quelt5.ini"},
          {u"\\quelt5.ini", "prefix/dosdevices/c:/quelt5.ini"},
          {u"a.ini", "-"},
          {u"E:\\a.ini", "-"},
          {u"Q:\\a.ini", "-"},
          {u"Y:\\a.ini", "-"},
          {u"X:\\a.ini", "-"},
          {u"\\\\localhost\\c$\\a.ini", "-"},
          {u"\\\\?\\UNC\\localhost\\c$\\a.ini", "-"},
          {u"\\\\?\\C:a.ini", "-"},
          {u"C:\\", "-"},
          {u"", "-"},
      },
      Resolve);
}

// Separators and dots collapse as the full form has them, and a DOS device
// name is no file.
TEST_F(WindowsPathResolution, SeparatorsAndDotsCollapseAndDevicesAreNoFiles) {
  // Each pass takes one dot from a folder's name: "Dir.." becomes "Dir." and then "Dir", while
  // "Dir..." stops at "Dir.", which is not there. Collapsing comes before any lookup, so
  // C:\nothere\..\a.ini works without that folder. Files named "dot." and "sp.ini " exist but stay
  // out of reach, because the last name loses its trailing dots and spaces first.
  ExpectResolutions(
      {
          {u"C:\\\\Dir//Sub/\\file.ini", "prefix/dosdevices/c:/Dir/Sub/file.ini"},
          {u"C:\\Dir\\..\\..\\..\\Dir\\b.ini", "prefix/dosdevices/c:/Dir/b.ini"},
          {u"C:\\nothere\\..\\a.ini", "prefix/dosdevices/c:/a.ini"},
          {u"C:\\a.ini\\x.ini", "-"},
          {u"C:\\a.ini\\", "-"},
          // Two passes over the text: a folder loses up to two trailing dots.
          {u"C:\\Dir..\\b.ini", "prefix/dosdevices/c:/Dir/b.ini"},
          {u"C:\\Dir...\\b.ini", "-"},
          {u"C:\\...\\a.ini", "prefix/dosdevices/c:/a.ini"},
          {u"\\\\?\\C:\\Dir..\\b.ini", "-"},
          {u"C:\\Dir \\b.ini", "-"},
          {u"C:\\Dir\\b.ini. .", "prefix/dosdevices/c:/Dir/b.ini"},
          {u"C:\\ lead.ini", "prefix/dosdevices/c:/ lead.ini"},
          {u"C:\\dot.", "-"},
          {u"C:\\sp.ini ", "-"},
          {u"C:\\nul.ini", "-"},
          {u"C:\\nul\\.", "-"},
          {u"\\\\?\\C:\\nul.ini", "prefix/dosdevices/c:/nul.ini"},
          {u"C:\\a:b.ini", "prefix/dosdevices/c:/a:b.ini"},
          {u"C:\\a*.ini", "-"},
          {u"C:\\a?.ini", "-"},
          {u"C:\\a\x01.ini", "-"},
      },
      Resolve);
}

TEST_F(WindowsPathResolution, LetterCaseAndHostNames) {
  ExpectResolutions(
      {
          {u"c:\\dir\\sub\\FILE.INI", "prefix/dosdevices/c:/Dir/Sub/file.ini"},
          {u"C:\\\u00e9.ini", "prefix/dosdevices/c:/\xc3\x89.ini"},
          {u"C:\\\u03a3.ini", "prefix/dosdevices/c:/\xcf\x83.ini"},
          {u"C:\\STRA\u00dfE.INI",
           "prefix/dosdevices/c:/stra\xc3\x9f"
           "e.ini"},
          {u"C:\\\u03c2.ini", "-"},
          {u"C:\\STRASSE.ini", "-"},
          {u"C:\\I.ini", "-"},
          {u"C:\\k.ini", "-"},
          {u"C:\\\u01c4.ini", "-"},
          {u"C:\\\U00010428.ini", "-"},
          {u"C:\\Bad\\\ufffd.ini", "prefix/dosdevices/c:/Bad/\xff.ini"},
          {u"C:\\\xd800.ini", "-"},
          // The exact name first, in every folder of the path.
          {u"C:\\cd\\CaseA.ini", "prefix/dosdevices/c:/Cd/CaseA.ini"},
          {u"C:\\CD\\CASEA.INI", "prefix/dosdevices/c:/Cd/CASEA.INI"},
          {u"C:\\dirf\\x.ini", "-"},
          {u"C:\\DirF\\x.ini", "prefix/dosdevices/c:/DirF/x.ini"},
      },
      Resolve);
  // Otherwise the first match in the folder's order, even a file where a
  // folder is needed.
  EXPECT_EQ(Resolve(u"C:\\cd\\cAsEa.ini"),
            "prefix/dosdevices/c:/" + FirstCaseMatch("prefix/drive_c/Cd", "casea.ini")
                                          .substr(std::string("prefix/drive_c/").size()));
  // DIRF equals neither entry exactly, so the one listed first decides. If that is the folder
  // DirF, x.ini is found; if it is the file dirf, the path ends there.
  std::string dirf = FirstCaseMatch("prefix/drive_c", "dirf");
  EXPECT_EQ(Resolve(u"C:\\DIRF\\x.ini"),
            dirf == "prefix/drive_c/DirF" ? "prefix/dosdevices/c:/DirF/x.ini" : "-");
}

// Links are followed, anything that is there resolves (the caller refuses
// what is not a regular file), a full path holds at most 259 units, and
// \\?\unix names a host path exactly.
TEST_F(WindowsPathResolution, LinksAreFollowedAndFullPathsEndAt259Units) {
  std::u16string folder(longest_->begin(), longest_->end());
  ExpectResolutions(
      {
          {u"C:\\LINKDIR\\sub\\file.ini", "prefix/dosdevices/c:/linkdir/Sub/file.ini"},
          {u"C:\\link.ini", "prefix/dosdevices/c:/link.ini"},
          {u"C:\\Dir\\up\\a.ini", "prefix/dosdevices/c:/Dir/up/a.ini"},
          {u"C:\\Dir\\up\\..\\a.ini", "-"},
          {u"C:\\dangling.ini", "-"},
          {u"C:\\loop1", "-"},
          {u"C:\\loop1\\a.ini", "-"},
          // The caller refuses what is not a regular file.
          {u"C:\\fifo.ini", "prefix/dosdevices/c:/fifo.ini"},
          {u"\\\\?\\unix\\nonexistent-root-entry\\a.ini", "-"},
      },
      Resolve);
  // The base takes 204 units, 8 + 195 + 1, which leaves 55 for the last name before the limit of
  // 259.
  std::u16string base = u"C:\\Long\\" + folder + u"\\";
  EXPECT_EQ(Resolve(base + std::u16string(55, u'f')),
            "prefix/dosdevices/c:/Long/" + *longest_ + "/" + std::string(55, 'f'));
  EXPECT_EQ(Resolve(base + std::u16string(56, u'f')), "-");
  // Measured on the full form, not on the text as given.
  EXPECT_NE(Resolve(u"C:\\Long\\..\\Long\\" + folder + u"\\" + std::u16string(55, u'f') + u"...."),
            "-");
  // As given, this text has only 257 units, 5 + 195 + 1 + 56, yet it is refused: the "C:\" put
  // before a relative path brings it to 260.
  EXPECT_EQ(Resolve(u"Long\\" + folder + u"\\" + std::u16string(56, u'f')), "-");
  // \\?\unix names a host path exactly.
  std::u16string host = u"\\\\?\\unix" + std::u16string(prefix_->begin(), prefix_->end());
  // The prefix begins with a slash, which becomes the separator after "unix", so no extra one is
  // added.
  for (char16_t& unit : host) {
    unit = unit == u'/' ? u'\\' : unit;
  }
  EXPECT_EQ(Resolve(host + u"\\drive_c\\a.ini"), "prefix/drive_c/a.ini");
  // The same file in another letter case is not found: this form gets none of the case matching
  // that a drive path gets.
  EXPECT_EQ(Resolve(host + u"\\drive_c\\A.INI"), "-");
}

TEST_F(WindowsPathResolution, HostPathsGoThroughTheDriveThatHoldsThem) {
  std::u16string root(root_->begin(), root_->end());
  // z: is the host's root, so a file reached through it shows the tree's whole absolute path after
  // the drive link.
  std::string z = "prefix/dosdevices/z:" + *root_;
  EXPECT_EQ(Resolve(u"/" + root.substr(1) + u"/ddrive/A.INI"), "prefix/dosdevices/d:/a.ini");
  // The deepest drive root wins: w: lies inside c:.
  EXPECT_EQ(Resolve(root + u"/prefix/drive_c/Dir/B.INI"), "prefix/dosdevices/w:/b.ini");
  EXPECT_EQ(Resolve(root + u"/prefix/drive_c/Dir/../a.ini"), "prefix/dosdevices/c:/a.ini");
  // "ddrive.." is no folder, so z: holds it; two more passes drop its dots.
  EXPECT_EQ(Resolve(root + u"/ddrive../a.ini"), z + "/ddrive/a.ini");
  // The root of d: is compared with letter case, so DDRIVE does not lie under it and the path
  // falls to z:. There the names are looked up regardless of case, and ddrive is found after all.
  EXPECT_EQ(Resolve(root + u"/DDRIVE/a.ini"), z + "/ddrive/a.ini");
  EXPECT_EQ(Resolve(root + u"/ddrive/nul.ini"), "-");
  EXPECT_EQ(Resolve(root + u"/ddrive/nothere.ini"), "-");
  // From 252 units on, the path stays one from the root of C:.
  std::size_t room = 251 - (root.size() + std::u16string(u"/ddrive/").size());
  // Both files are created, so that only the length can make the second lookup fail: the first
  // name brings the host path to 251 units, the next to 252. The tree's root has to be short
  // enough to leave room for a name.
  for (std::size_t name : {room, room + 1}) {
    std::ofstream(*root_ + "/ddrive/" + std::string(name, 'h')) << "[s]\nk=1\n";
  }
  EXPECT_EQ(Resolve(root + u"/ddrive/" + std::u16string(room, u'h')),
            "prefix/dosdevices/d:/" + std::string(room, 'h'));
  EXPECT_EQ(Resolve(root + u"/ddrive/" + std::u16string(room + 1, u'h')), "-");
}

// With a backslash in it, a host path is one only when what comes before its
// last backslash exists on the host exactly as written; else Wine reads the
// same names from the root of C:.
TEST_F(WindowsPathResolution, HostPathsWithABackslashNeedTheirFolderOnTheHost) {
  std::u16string root(root_->begin(), root_->end());
  // What a path gives when it is read from the root of C:, the tree's absolute path repeated below
  // drive_c. A result beginning with d: instead shows it was taken as a host path.
  std::string c = "prefix/dosdevices/c:" + *root_;
  // C:\ holds the tree's names again, so that a read from there shows.
  for (const char* file :
       {"/absent/a.ini", "/ddrive/a.ini", "/ddrive/Sub/s.ini", "/xfile/a.ini", "/dangle/a.ini"}) {
    std::string path = *prefix_ + "/drive_c" + *root_ + file;
    // The root is several folders deep and none of them exists below drive_c yet, so the whole
    // chain is made here and not by Folder, which adds a single level.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "[s]\nk=1\n";
  }
  // The name is there but its target is not. It counts as missing, so the row for it expects the
  // copy under C:.
  Link("nothere", "dangle");
  struct HostRow {
    const char16_t* below_root;
    std::string found;
  };
  // The part before the last backslash is tested as one host path, in which an earlier backslash
  // is an ordinary character. "/ddrive/Sub\S.INI" asks for /ddrive/Sub, which exists, and goes to
  // d:. "/ddrive\SUB\s.ini" asks for an entry named "ddrive\SUB", which does not, and goes to C:,
  // where SUB matches Sub. "/xfile/\a.ini" asks for "/xfile/", and a trailing slash on a plain
  // file fails.
  const HostRow rows[] = {
      {u"/absent\\a.ini", c + "/absent/a.ini"},
      {u"/absent/a.ini", "-"},  // no backslash: the host's, whatever exists
      {u"/ddrive\\a.ini", "prefix/dosdevices/d:/a.ini"},
      {u"/ddrive/Sub\\S.INI", "prefix/dosdevices/d:/Sub/s.ini"},
      {u"/ddrive/\\a.ini", "prefix/dosdevices/d:/a.ini"},
      {u"/DDRIVE\\a.ini", c + "/ddrive/a.ini"},
      {u"/ddrive\\SUB\\s.ini", c + "/ddrive/Sub/s.ini"},
      {u"/ddrive.\\a.ini", c + "/ddrive/a.ini"},
      {u"/ddrive\\\\a.ini", c + "/ddrive/a.ini"},
      {u"/ddrive\\.\\a.ini", c + "/ddrive/a.ini"},
      {u"/ddrive\\Sub\\..\\a.ini", c + "/ddrive/a.ini"},
      {u"/ddrive/Sub/..\\a.ini", "prefix/dosdevices/d:/a.ini"},
      {u"/absent/..\\ddrive\\a.ini", c + "/ddrive/a.ini"},
      {u"/xfile\\a.ini", "-"},  // a file will do: the host's, and no file
      {u"/xfile/\\a.ini", c + "/xfile/a.ini"},
      {u"/dangle\\a.ini", c + "/dangle/a.ini"},
  };
  for (const HostRow& row : rows) {
    EXPECT_EQ(Resolve(root + row.below_root), row.found) << Named(row.below_root);
  }
}

}  // namespace
}  // namespace installstats::wine_prefix
