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
  std::vector<std::string> out_has = {};  // when given, stdout holds these rather than is out
  const char* stdout_to = nullptr;        // when given, the file stdout goes to instead
  std::string err_end = "";               // when given, how the one line of stderr ends
};

const std::string kFreed = "fake plug-in: FreeStats\n";
const std::string kModeRange =
    "statsdump: --mode needs a number from -2147483648 to 2147483647, got ";
// What the help must tell: the usage, every option and every exit status.
const std::vector<std::string> kHelpHas = {"Usage: statsdump [--mode N] [--json] [--] LIBRARY\n",
                                           "\n  --mode N, --mode=N ",
                                           "\n  --json ",
                                           "\n  --explain ",
                                           "\n  --help, -h ",
                                           "\n  --version ",
                                           "\n  -- ",
                                           "\n  0 ",
                                           "\n  1 ",
                                           "\n  2 ",
                                           "\n  64 ",
                                           "\n  74 "};
const std::string kGreeting = "Gr\u00FC\u00DFe \u20AC \U0001D11E";
const std::string kReplacement = "\uFFFD";

// A library file's headers as far as they name its machine: that of the
// other Windows build, or natively a 32-bit library.
#if defined(_WIN64)
constexpr unsigned kOtherMachine = 0x014C;
const char kOtherMachineHint[] =
    "; it is a 32-bit (x86) Windows library: the x86 statsdump.exe loads it\n";
#elif defined(_WIN32)
constexpr unsigned kOtherMachine = 0x8664;
const char kOtherMachineHint[] =
    "; it is a 64-bit (x64) Windows library: the x64 statsdump.exe loads it\n";
#else
const char kOtherMachineHint[] = "; it is a 32-bit library: a 32-bit build of statsdump loads it\n";
#endif

// Only as much as names the machine: the loader refuses the rest.
std::string OtherMachineLibrary() {
  std::string bytes(512, '\0');
#if defined(_WIN32)
  bytes.replace(0, 2, "MZ");
  bytes[0x3C] = 0x40;
  bytes.replace(0x40, 4, std::string("PE\0\0", 4));
  bytes[0x44] = static_cast<char>(kOtherMachine & 0xFF);
  bytes[0x45] = static_cast<char>(kOtherMachine >> 8);
#else
  bytes[0] = 0x7F;
  bytes.replace(1, 3, "ELF");
  bytes[4] = 1;   // ELFCLASS32
  bytes[5] = 1;   // little-endian
  bytes[6] = 1;   // version
  bytes[16] = 3;  // ET_DYN
  bytes[18] = 3;  // EM_386
  bytes[20] = 1;
#endif
  return bytes;
}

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
    // A library for the other machine names the statsdump that loads it.
    {"library of the other machine",
     {"{other-machine}"},
     2,
     "",
     "statsdump: {other-machine}: cannot be loaded: ",
     ErrorMatch::kOneLineStartingWith,
     {},
     nullptr,
     kOtherMachineHint},
    // Output that cannot be written: a distinct status and a reason, never
    // a success with a cut listing.
    {"stdout on a full device",
     {"{fake}"},
     74,
     "",
     kFreed + "statsdump: cannot write the output: ",
     ErrorMatch::kOneLineStartingWith,
     {},
     "{full}"},
    {"help on a full device",
     {"--help"},
     74,
     "",
     "statsdump: cannot write the output: ",
     ErrorMatch::kOneLineStartingWith,
     {},
     "{full}"},
    {"explanation on a full device",
     {"--explain"},
     74,
     "",
     "statsdump: cannot write the output: ",
     ErrorMatch::kOneLineStartingWith,
     {},
     "{full}"},
    // Help and version, wherever they stand; what follows them is not looked at.
    {"help", {"--help"}, 0, "", "", ErrorMatch::kExact, kHelpHas},
    {"-h", {"-h"}, 0, "", "", ErrorMatch::kExact, kHelpHas},
    {"help after options",
     {"--json", "{fake}", "--help", "--bogus"},
     0,
     "",
     "",
     ErrorMatch::kExact,
     kHelpHas},
    {"version", {"--version"}, 0, "statsdump " STATSDUMP_TEST_VERSION "\n", ""},
    {"version before a bad mode",
     {"--version", "--mode", "x"},
     0,
     "statsdump " STATSDUMP_TEST_VERSION "\n",
     ""},
    {"--help after -- is a library name",
     {"--", "--help"},
     2,
     "",
     "statsdump: --help: cannot be loaded: ",
     ErrorMatch::kOneLineStartingWith},
    // The attached form of --mode.
    {"--mode=N", {"--mode=5", "{fake}"}, 0, "mode=5\n", kFreed},
    {"--mode=N, negative", {"{fake}", "--mode=-12"}, 0, "mode=-12\n", kFreed},
    {"the last --mode counts", {"--mode=5", "--mode", "7", "{fake}"}, 0, "mode=7\n", kFreed},
    // Bad usage: one line saying what was wrong.
    {"no arguments", {}, 64, "", "statsdump: no LIBRARY given\n"},
    {"no library", {"--json", "--mode", "1"}, 64, "", "statsdump: no LIBRARY given\n"},
    {"empty library name", {""}, 64, "", "statsdump: the LIBRARY name is empty\n"},
    {"two libraries",
     {"{fake}", "b"},
     64,
     "",
     "statsdump: more than one LIBRARY: '{fake}' and 'b'\n"},
    {"unknown option", {"--bogus", "{fake}"}, 64, "", "statsdump: unknown option '--bogus'\n"},
    {"unknown short option", {"-j"}, 64, "", "statsdump: unknown option '-j'\n"},
    {"a lone minus", {"-", "{fake}"}, 64, "", "statsdump: unknown option '-'\n"},
    {"unknown option with a value",
     {"--bogus=1"},
     64,
     "",
     "statsdump: unknown option '--bogus=1'\n"},
    {"prefix of an option",
     {"--mod", "1", "{fake}"},
     64,
     "",
     "statsdump: unknown option '--mod'\n"},
    {"control characters stay on the line",
     {"--a\nb\x7f"},
     64,
     "",
     "statsdump: unknown option '--a\\x0Ab\\x7F'\n"},
    {"a flag with a value",
     {"--json=yes", "{fake}"},
     64,
     "",
     "statsdump: --json takes no value, got 'yes'\n"},
    {"--help with a value", {"--help="}, 64, "", "statsdump: --help takes no value, got ''\n"},
    {"--mode without a value", {"{fake}", "--mode"}, 64, "", "statsdump: --mode needs a number\n"},
    {"--mode takes the library as its value",
     {"--mode", "{fake}"},
     64,
     "",
     "statsdump: --mode needs a number, got '{fake}'\n"},
    {"--mode takes an option as its value",
     {"--mode", "--json", "{fake}"},
     64,
     "",
     "statsdump: --mode needs a number, got '--json'\n"},
    {"empty mode", {"--mode", "", "{fake}"}, 64, "", "statsdump: --mode needs a number, got ''\n"},
    {"empty attached mode",
     {"--mode=", "{fake}"},
     64,
     "",
     "statsdump: --mode needs a number, got ''\n"},
    {"mode a lone minus",
     {"--mode", "-", "{fake}"},
     64,
     "",
     "statsdump: --mode needs a number, got '-'\n"},
    {"mode with a plus",
     {"--mode", "+1", "{fake}"},
     64,
     "",
     "statsdump: --mode needs a number, got '+1'\n"},
    {"mode with trailing text",
     {"--mode=12x", "{fake}"},
     64,
     "",
     "statsdump: --mode needs a number, got '12x'\n"},
    {"mode with a space",
     {"--mode", " 1", "{fake}"},
     64,
     "",
     "statsdump: --mode needs a number, got ' 1'\n"},
    {"mode not a number",
     {"--mode", "abc", "{fake}"},
     64,
     "",
     "statsdump: --mode needs a number, got 'abc'\n"},
    {"mode above the range",
     {"--mode", "2147483648", "{fake}"},
     64,
     "",
     kModeRange + "'2147483648'\n"},
    {"mode below the range",
     {"--mode", "-2147483649", "{fake}"},
     64,
     "",
     kModeRange + "'-2147483649'\n"},
    {"mode far above the range",
     {"--mode=99999999999999999999", "{fake}"},
     64,
     "",
     kModeRange + "'99999999999999999999'\n"},
    {"mode far out of range and not a number",
     {"--mode", "99999999999999999999x", "{fake}"},
     64,
     "",
     "statsdump: --mode needs a number, got '99999999999999999999x'\n"},
    {"--explain with a library",
     {"--explain", "{fake}"},
     64,
     "",
     "statsdump: --explain takes no LIBRARY, got '{fake}'\n"},
    {"--explain with a mode",
     {"--mode", "1", "--explain"},
     64,
     "",
     "statsdump: --explain takes no --mode: it explains mode 1\n"},
    {"a bad option before --explain",
     {"--bogus", "--explain"},
     64,
     "",
     "statsdump: unknown option '--bogus'\n"},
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

// A device on which every write fails for lack of space; under Wine the
// host's, through the drive that maps the host's root.
#if defined(_WIN32)
const char kFullDevice[] = "Z:\\dev\\full";
#else
const char kFullDevice[] = "/dev/full";
#endif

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

// A one-line error names the library once, in the part that is expected:
// the system's reason after it, the rest of that line, must not repeat the
// file's name.
bool ErrorMatches(const Case& test, const std::string& expected, const std::string& actual,
                  const std::string& library) {
  if (test.err_match == ErrorMatch::kExact) {
    return actual == expected;
  }
  const std::string file_name = library.substr(library.find_last_of("/\\") + 1);
  return actual.compare(0, expected.size(), expected) == 0 && actual.size() > expected.size() &&
         actual.find('\n', expected.size()) == actual.size() - 1 &&
         actual.find(file_name, expected.size()) == std::string::npos &&
         actual.size() >= expected.size() + test.err_end.size() &&
         actual.compare(actual.size() - test.err_end.size(), test.err_end.size(), test.err_end) ==
             0;
}

bool OutputMatches(const Case& test, const std::string& expected, const std::string& actual) {
  if (test.out_has.empty()) {
    return actual == expected;
  }
  for (const std::string& part : test.out_has) {
    if (actual.find(part) == std::string::npos) {
      return false;
    }
  }
  return true;
}

bool RunCase(const std::string& statsdump, const Case& test, const Paths& paths) {
  std::vector<std::string> arguments;
  for (const std::string& argument : test.arguments) {
    arguments.push_back(Expand(argument, paths));
  }
  const std::string expected_out = Expand(test.out, paths);
  const std::string expected_err = Expand(test.err, paths);
  const std::string out_file =
      test.stdout_to != nullptr ? Expand(test.stdout_to, paths) : "statsdump_test.out";
  ProcessResult result;
  if (!RunProcess(statsdump, arguments, out_file, "statsdump_test.err", result)) {
    std::printf("FAIL %s: %s\n", test.title, result.err.c_str());
    return false;
  }
  const std::string library = arguments.empty() ? "" : arguments.back();
  const bool passed = result.exit_status == test.exit_status &&
                      OutputMatches(test, expected_out, result.out) &&
                      ErrorMatches(test, expected_err, result.err, library);
  std::printf("%s %s\n", passed ? "ok  " : "FAIL", test.title);
  if (!passed) {
    std::printf("  exit status %d, expected %d\n", result.exit_status, test.exit_status);
    std::printf("  stdout   %s\n  expected %s%s\n", Visible(result.out).c_str(),
                Visible(expected_out).c_str(), test.out_has.empty() ? "" : "(the help's parts)");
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
  const std::string other_machine = "other-machine-library.bin";
  std::FILE* file = std::fopen(other_machine.c_str(), "wb");
  const std::string other_bytes = OtherMachineLibrary();
  if (file == nullptr ||
      std::fwrite(other_bytes.data(), 1, other_bytes.size(), file) != other_bytes.size() ||
      std::fclose(file) != 0) {
    std::fprintf(stderr, "statsdump_test: cannot write %s\n", other_machine.c_str());
    return 2;
  }
  const Paths paths = {{"{fake}", argv[2]},
                       {"{lacking}", argv[3]},
                       {"{not-a-library}", argv[4]},
                       {"{unicode}", NonAsciiNamedCopy(argv[2])},
                       {"{real}", argc == 6 ? argv[5] : ""},
                       {"{full}", kFullDevice},
                       {"{other-machine}", other_machine}};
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
