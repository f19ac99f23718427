# What both mingw-w64 toolchain files share; each sets MINGW_W64_TARGET (the
# target triple) and CMAKE_SYSTEM_PROCESSOR first. Debian's win32-thread
# compilers: no winpthreads DLL to carry along. Programs built for the target
# run under Wine.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${MINGW_W64_TARGET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${MINGW_W64_TARGET}-g++-win32)
set(CMAKE_RC_COMPILER ${MINGW_W64_TARGET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_W64_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(WINE_PROGRAM wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_PROGRAM})
