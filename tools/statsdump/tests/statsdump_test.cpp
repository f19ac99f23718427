// Runs statsdump on the fake plug-in (and on the real library when given)
// over a table of command lines and checks exit status, stdout and stderr
// byte for byte. All cases run from one process, so that under Wine the
// emulator starts once.
//
// Usage: statsdump_test STATSDUMP FAKE_PLUGIN LACKING_PLUGIN NOT_A_LIBRARY [REAL_LIBRARY]
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "process_runner.h"

namespace {

enum class ErrorMatch { kExact, kOneLineStartingWith };

struct Case {
  const char* title;
  std::vector<std::string> arguments;  // "{name}" stands for a path; see Expand
  int exit_status;
  std::string out;
  std::string err;
  ErrorMatch err_match = ErrorMatch::kExact;
};

const std::string kFreed = "fake plug-in: FreeStats\n";
const std::string kUsage =
    "usage: statsdump [--mode N] [--json] LIBRARY\n"
    "       statsdump --explain [--mode N] [--json]\n";
const std::string kGreeting = "Gr\u00FC\u00DFe \u20AC \U0001D11E";
const std::string kReplacement = "\uFFFD";

const std::vector<Case> kFakePluginCases = {
    // Output of a set.
    {"default mode 1, text", {"{fake}"}, 0, "TestID=" + kGreeting + "\n", kFreed},
    {"mode 1, JSON",
     {"--json", "{fake}"},
     0,
     "[\n  {\"name\": \"TestID\", \"value\": \"" + kGreeting + "\"}\n]\n",
     kFreed},
    {"empty set, text", {"--mode", "0", "{fake}"}, 0, "", kFreed},
    {"empty set, JSON", {"--mode", "0", "--json", "{fake}"}, 0, "[]\n", kFreed},
    {"characters needing escapes, text",
     {"--mode", "2", "{fake}"},
     0,
     "quote\"back\\slash/=tab\tline\ncr\rbs\bff\fone\x01us\x1f del\x7f\nempty=\na=b=c=d\n",
     kFreed},
    {"characters needing escapes, JSON",
     {"--json", "--mode", "2", "{fake}"},
     0,
     "[\n"
     "  {\"name\": \"quote\\\"back\\\\slash/\","
     " \"value\": \"tab\\tline\\ncr\\rbs\\bff\\fone\\u0001us\\u001f del\x7f\"},\n"
     "  {\"name\": \"empty\", \"value\": \"\"},\n"
     "  {\"name\": \"a=b\", \"value\": \"c=d\"}\n"
     "]\n",
     kFreed},
    {"unavailable item, text",
     {"--mode", "3", "{fake}"},
     0,
     "first=1\n(unavailable)\nlast=3\n",
     kFreed},
    {"unavailable item, JSON",
     {"{fake}", "--mode", "3", "--json"},
     0,
     "[\n"
     "  {\"name\": \"first\", \"value\": \"1\"},\n"
     "  {\"name\": null, \"value\": null},\n"
     "  {\"name\": \"last\", \"value\": \"3\"}\n"
     "]\n",
     kFreed},
    {"UTF-8 lengths and lone surrogates",
     {"--mode", "4", "{fake}"},
     0,
     "edges=\x7F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF\n"
     "high at end=a" +
         kReplacement + "\n" + kReplacement + "b=letter\n" + "low first=" + kReplacement +
         kReplacement + "c\n" + "high then pair=" + kReplacement + "\U0001F600\n",
     kFreed},
    {"lowest mode", {"--mode", "-2147483648", "{fake}"}, 0, "mode=-2147483648\n", kFreed},
    {"highest mode", {"--mode", "2147483647", "{fake}"}, 0, "mode=2147483647\n", kFreed},
    {"mode with leading zeros", {"--mode", "-007", "{fake}"}, 0, "mode=-7\n", kFreed},
    {"option after the library", {"{fake}", "--mode", "5"}, 0, "mode=5\n", kFreed},
    {"-- before a library name", {"--mode", "6", "--", "{fake}"}, 0, "mode=6\n", kFreed},
    {"library with a non-ASCII file name", {"{unicode}"}, 0, "TestID=" + kGreeting + "\n", kFreed},
    // No set.
    {"CreateStats returns null",
     {"--mode", "9", "{fake}"},
     1,
     "",
     "statsdump: {fake}: CreateStats(9) returned no set\n"},
    {"CreateStats returns null, JSON",
     {"--json", "--mode", "9", "{fake}"},
     1,
     "",
     "statsdump: {fake}: CreateStats(9) returned no set\n"},
    // Unusable library.
    {"missing exports",
     {"{lacking}"},
     2,
     "",
     "statsdump: {lacking}: lacks the exports CreateStats, FreeStats\n"},
    {"missing file",
     {"{fake}.missing"},
     2,
     "",
     "statsdump: {fake}.missing: cannot be loaded: ",
     ErrorMatch::kOneLineStartingWith},
    {"not a library",
     {"--json", "{not-a-library}"},
     2,
     "",
     "statsdump: {not-a-library}: cannot be loaded: ",
     ErrorMatch::kOneLineStartingWith},
    // Bad usage.
    {"no arguments", {}, 64, "", kUsage},
    {"no library", {"--json", "--mode", "1"}, 64, "", kUsage},
    {"empty library name", {""}, 64, "", kUsage},
    {"two libraries", {"{fake}", "{fake}"}, 64, "", kUsage},
    {"unknown option", {"--verbose", "{fake}"}, 64, "", kUsage},
    {"--mode without a value", {"{fake}", "--mode"}, 64, "", kUsage},
    {"--mode takes the library as its value", {"--mode", "{fake}"}, 64, "", kUsage},
    {"empty mode", {"--mode", "", "{fake}"}, 64, "", kUsage},
    {"mode a lone minus", {"--mode", "-", "{fake}"}, 64, "", kUsage},
    {"mode with a plus", {"--mode", "+1", "{fake}"}, 64, "", kUsage},
    {"mode with trailing text", {"--mode", "12x", "{fake}"}, 64, "", kUsage},
    {"mode with a space", {"--mode", " 1", "{fake}"}, 64, "", kUsage},
    {"mode not a number", {"--mode", "one", "{fake}"}, 64, "", kUsage},
    {"mode above the range", {"--mode", "2147483648", "{fake}"}, 64, "", kUsage},
    {"mode below the range", {"--mode", "-2147483649", "{fake}"}, 64, "", kUsage},
    {"mode far above the range", {"--mode", "99999999999999999999", "{fake}"}, 64, "", kUsage},
};

// The real library: only what holds on every machine.
const std::vector<Case> kRealLibraryCases = {
    {"real library, mode 0", {"--json", "--mode", "0", "{real}"}, 0, "[]\n", ""},
    {"real library, mode 2",
     {"--mode", "2", "{real}"},
     1,
     "",
     "statsdump: {real}: CreateStats(2) returned no set\n"},
};

// Each placeholder with the path it stands for.
using Paths = std::vector<std::pair<std::string, std::string>>;

std::string Expand(std::string text, const Paths& paths) {
  for (const auto& [placeholder, path] : paths) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + path.size())) {
      text.replace(at, placeholder.size(), path);
    }
  }
  return text;
}

// The fake plug-in's copy with a name outside every single-byte code page,
// made by the build beside the fake.
std::string NonAsciiNamedCopy(const std::string& fake) {
  const std::size_t slash = fake.find_last_of("/\\");
  const std::size_t dot = fake.rfind('.');
  return fake.substr(0, slash + 1) + "plug-in-\u03A9\u03BB" + fake.substr(dot);
}

// Shows bytes with everything outside printable ASCII escaped.
std::string Visible(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      out += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\x%02x", byte);
      out += escaped;
    }
  }
  return out;
}

bool ErrorMatches(const Case& test, const std::string& expected, const std::string& actual) {
  if (test.err_match == ErrorMatch::kExact) {
    return actual == expected;
  }
  return actual.compare(0, expected.size(), expected) == 0 && actual.size() > expected.size() &&
         actual.find('\n') == actual.size() - 1;
}

bool RunCase(const std::string& statsdump, const Case& test, const Paths& paths) {
  std::vector<std::string> arguments;
  for (const std::string& argument : test.arguments) {
    arguments.push_back(Expand(argument, paths));
  }
  const std::string expected_out = Expand(test.out, paths);
  const std::string expected_err = Expand(test.err, paths);
  ProcessResult result;
  if (!RunProcess(statsdump, arguments, "statsdump_test.out", "statsdump_test.err", result)) {
    std::printf("FAIL %s: %s\n", test.title, result.err.c_str());
    return false;
  }
  const bool passed = result.exit_status == test.exit_status && result.out == expected_out &&
                      ErrorMatches(test, expected_err, result.err);
  std::printf("%s %s\n", passed ? "ok  " : "FAIL", test.title);
  if (!passed) {
    std::printf("  exit status %d, expected %d\n", result.exit_status, test.exit_status);
    std::printf("  stdout   %s\n  expected %s\n", Visible(result.out).c_str(),
                Visible(expected_out).c_str());
    std::printf("  stderr   %s\n  expected %s%s\n", Visible(result.err).c_str(),
                Visible(expected_err).c_str(),
                test.err_match == ErrorMatch::kExact ? "" : "... (one line)");
  }
  return passed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr,
                 "usage: statsdump_test STATSDUMP FAKE_PLUGIN LACKING_PLUGIN NOT_A_LIBRARY "
                 "[REAL_LIBRARY]\n");
    return 2;
  }
  const std::string statsdump = argv[1];
  const Paths paths = {{"{fake}", argv[2]},
                       {"{lacking}", argv[3]},
                       {"{not-a-library}", argv[4]},
                       {"{unicode}", NonAsciiNamedCopy(argv[2])},
                       {"{real}", argc == 6 ? argv[5] : ""}};
  std::vector<Case> cases = kFakePluginCases;
  if (argc == 6) {
    cases.insert(cases.end(), kRealLibraryCases.begin(), kRealLibraryCases.end());
  }
  int failed = 0;
  for (const Case& test : cases) {
    failed += RunCase(statsdump, test, paths) ? 0 : 1;
  }
  std::printf("%d cases, %d failed\n", static_cast<int>(cases.size()), failed);
  return failed == 0 ? 0 : 1;
}
