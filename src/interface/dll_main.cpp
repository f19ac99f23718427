// The entry routine, to which the image's entry point (DllStartup, in
// hardening/dll_startup.cpp) hands every notification of the Windows
// loader. The library has no per-process or per-thread state, so every
// notification simply succeeds.
// Declared with the plain types behind BOOL, HINSTANCE, DWORD and LPVOID so
// that this folder stays free of platform headers.
extern "C" int __stdcall DllMain(void*, unsigned long, void*) {
  return 1;
}
