# Cross-compiles for 64-bit x86 Windows with mingw-w64; its programs run under
# Wine in a 64-bit prefix.
set(MINGW_W64_TARGET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
