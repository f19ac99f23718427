// The explanation of files that are there but cannot be read: natively, a
// read error of system.reg or of the INI file is named, with the file and
// the host's words for the error, in the text and in the JSON; the
// collection's result stays what CreateStats(1) gives. The errors come from
// the tests' table of the stand-in's system calls.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "explanation.h"
#include "failing_system_calls.h"
#include "installstats.h"
#include "prefix_tree.h"
#include "product_prefix.h"

namespace {

class ExplainReadError : public testing::Test {
 protected:
  void SetUp() override {
    prefix_tree::MakeProductPrefix(tree_, "", prefix_tree::kProductPrefixes[0]);
    environment_.Set("WINEPREFIX", tree_.Root().string());
  }
  void TearDown() override { failing_system_calls::Reset(); }

  // The explanation, and whether CreateStats(1) gives a set, with every
  // `function` call on a file whose path ends with `file` failing.
  struct Explained {
    std::string text;
    std::string json;
    bool created;
  };
  static Explained ExplainFailing(const char* function, const char* file, int error) {
    Explained explained;
    failing_system_calls::Reset();
    failing_system_calls::FailCallsOn(function, file, error);
    explained.text = statsdump::CollectAndExplain(false).out;
    explained.json = statsdump::CollectAndExplain(true).out;
    Stats* stats = CreateStats(1);
    explained.created = stats != nullptr;
    FreeStats(stats);
    failing_system_calls::Reset();
    return explained;
  }

  prefix_tree::PrefixTree tree_;
  prefix_tree::EnvironmentGuard environment_;
};

TEST_F(ExplainReadError, NamesSystemRegAndTheHostsWordsForItsReadError) {
  const std::string file = tree_.Path("system.reg");
  struct Row {
    const char* function;
    int error;
    const char* words;
  };
  const Row rows[] = {{"read", EIO, "Input/output error"},
                      {"open", EACCES, "Permission denied"},
                      {"fstat", EIO, "Input/output error"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.function) + " fails");
    const Explained explained = ExplainFailing(row.function, "/system.reg", row.error);
    EXPECT_NE(explained.text.find("\nregistry  cannot read " + file + ": " + row.words + "\n"),
              std::string::npos)
        << explained.text;
    EXPECT_NE(explained.json.find("\"system_reg_error\": \"" + std::string(row.words) + "\""),
              std::string::npos)
        << explained.json;
    // The result line tells what the collection gave, as CreateStats(1) does.
    EXPECT_EQ(explained.text.find("result    CreateStats(1) returns null") != std::string::npos,
              !explained.created)
        << explained.text;
  }
}

TEST_F(ExplainReadError, NamesTheIniFilesReadErrorBesideTheDefault) {
  const Explained explained = ExplainFailing("read", "/quelt5.ini", EIO);
  EXPECT_TRUE(explained.created);
  EXPECT_NE(explained.text.find("\nini file  C:\\Quelt\\quelt5.ini: found"), std::string::npos)
      << explained.text;
  EXPECT_NE(explained.text.find("\nsetting   [Common] CompatibleInstall: empty, the default: the "
                                "file cannot be read: Input/output error\n"),
            std::string::npos)
      << explained.text;
  EXPECT_NE(explained.json.find("\"empty_because\": \"unreadable\",\n    \"read_error\": "
                                "\"Input/output error\""),
            std::string::npos)
      << explained.json;
}

TEST_F(ExplainReadError, ReadableFilesHaveNoErrorMembers) {
  failing_system_calls::Reset();
  const std::string json = statsdump::CollectAndExplain(true).out;
  EXPECT_NE(json.find("\"system_reg_error\": null"), std::string::npos) << json;
  EXPECT_NE(json.find("\"read_error\": null"), std::string::npos) << json;
}

}  // namespace
