// What NSIS hands a plug-in function, for the tests that call the plug-in's
// GetItem in their own process: its stack (entries GlobalAlloc'd as NSIS
// makes them, released by the plug-in interface's popstring), the variables
// $0 to $LANGUAGE and the extra parameters with the installer's flags. Built
// with the flavour's character type, as GetItem is.
#ifndef INSTALLSTATS_TESTS_NSIS_FAKE_INSTALLER_H
#define INSTALLSTATS_TESTS_NSIS_FAKE_INSTALLER_H

#include <windows.h>

#include <nsis/pluginapi.h>

#include <string>
#include <type_traits>
#include <vector>

extern "C" void __cdecl GetItem(HWND parent, int string_size, TCHAR* variables, stack_t** stacktop,
                                extra_parameters* extra);

namespace wine_test {

// The string size of NSIS's usual build, NUL included.
constexpr int kNsisStringSize = 1024;

class FakeInstaller {
 public:
  explicit FakeInstaller(int string_size = kNsisStringSize)
      : string_size_(string_size), variables_(__INST_LAST * string_size) {
    flags_.plugin_api_version = NSISPIAPIVER_CURR;
    extra_.exec_flags = &flags_;
    extra_.ExecuteCodeSegment = RunNoCodeSegment;
    extra_.validate_filename = KeepFilename;
    extra_.RegisterPluginCallback = RefuseCallback;
  }
  ~FakeInstaller() { PopAllTexts(); }
  FakeInstaller(const FakeInstaller&) = delete;
  FakeInstaller& operator=(const FakeInstaller&) = delete;

  // An entry as NSIS makes one, with room for the whole string size; text is
  // ASCII.
  bool Push(const std::wstring& text) {
    auto* entry = static_cast<stack_t*>(GlobalAlloc(
        GPTR, sizeof(stack_t) + static_cast<std::size_t>(string_size_) * sizeof(TCHAR)));
    if (entry == nullptr) {
      return false;
    }
    for (std::size_t unit = 0; unit < text.size(); ++unit) {
      entry->text[unit] = static_cast<TCHAR>(text[unit]);
    }
    entry->next = top_;
    top_ = entry;
    return true;
  }

  void CallGetItem() { GetItem(nullptr, string_size_, variables_.data(), &top_, &extra_); }

  // Takes every entry off the stack, top first, and releases it as NSIS
  // does: the entries' units as they are.
  std::vector<std::basic_string<TCHAR>> PopAllTexts() {
    std::vector<std::basic_string<TCHAR>> texts;
    while (top_ != nullptr) {
      stack_t* entry = top_;
      top_ = entry->next;
      texts.emplace_back(entry->text);
      GlobalFree(entry);
    }
    return texts;
  }
  // The same, each unit (an ANSI build's byte) widened to a UTF-16 unit.
  std::vector<std::wstring> PopAll() {
    std::vector<std::wstring> texts;
    for (const std::basic_string<TCHAR>& text : PopAllTexts()) {
      std::wstring& wide = texts.emplace_back();
      for (TCHAR unit : text) {
        wide.push_back(static_cast<wchar_t>(static_cast<std::make_unsigned_t<TCHAR>>(unit)));
      }
    }
    return texts;
  }

  int ErrorFlag() const { return flags_.exec_error; }

 private:
  static int NSISCALL RunNoCodeSegment(int, HWND) { return 0; }
  static void NSISCALL KeepFilename(LPTSTR) {}
  static int NSISCALL RefuseCallback(HMODULE, NSISPLUGINCALLBACK) { return -1; }

  int string_size_;
  stack_t* top_ = nullptr;
  std::vector<TCHAR> variables_;
  exec_flags_t flags_ = {};
  extra_parameters extra_ = {};
};

}  // namespace wine_test

#endif  // INSTALLSTATS_TESTS_NSIS_FAKE_INSTALLER_H
