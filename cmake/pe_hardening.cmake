# What every DLL of the project (the library, the NSIS plug-in, the custom
# action) adds to its own build. Included in the folders that make them.
#
# Their code is compiled by the toolchain's GCC with -fstack-protector-strong
# (installstats_flags) and checks against the guard in
# src/hardening/stack_guard.cpp. They are linked by LLVM's lld 19 in its
# mingw mode, through clang's driver and with the same mingw-w64 libraries.
# GNU ld 2.40 writes the import table into a writable .idata, ignores a
# load-config record and can mark no image compatible with CET shadow
# stacks; lld places the import table and its address table among the
# read-only data (the loader makes them writable only while it binds them),
# points the load-config directory at _load_config_used and writes the CET
# flag. Debian's default lld, 14, numbers the exports from an ordinal base of
# 0 with an empty first entry; 19 starts at 1, as the .def files do. The
# folder's shared libraries and modules are linked so; its other targets as
# before.
find_program(INSTALLSTATS_CLANGXX clang++ REQUIRED)
find_program(INSTALLSTATS_LLD_19 ld.lld-19 REQUIRED)
# lld takes libgcc (64-bit division on x86, stack probes) from GCC's folder.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
  OUTPUT_VARIABLE installstats_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
cmake_path(GET installstats_libgcc PARENT_PATH installstats_libgcc_folder)
set(installstats_dll_linker
  "${INSTALLSTATS_CLANGXX} --target=${MINGW_W64_TARGET} -fuse-ld=lld --ld-path=${INSTALLSTATS_LLD_19} -L${installstats_libgcc_folder}")
foreach(rule CREATE_SHARED_LIBRARY CREATE_SHARED_MODULE)
  string(REPLACE "<CMAKE_CXX_COMPILER>" "${installstats_dll_linker}"
    CMAKE_CXX_${rule} "${CMAKE_CXX_${rule}}")
endforeach()

# installstats_harden_dll(TARGET): the link of one DLL.
# - No mingw runtime (-nostartfiles): DllStartup (src/hardening/
#   dll_startup.cpp) is the image's entry point; it draws the stack guard and
#   calls DllMain. The runtime's startup would run constructors,
#   pseudo-relocations and thread-local storage that this code does not have,
#   and brings two TLS callbacks, unwind tables and a dozen imports with it.
# - CET shadow stack compatible: nothing here switches stacks or jumps back
#   into a frame (no setjmp, no exceptions).
# - x86: marked as having no SEH handlers (NO_SEH); nothing here installs one.
# - DYNAMIC_BASE, NX_COMPAT and, on x64, HIGH_ENTROPY_VA are the linker's
#   defaults.
function(installstats_harden_dll target)
  target_sources(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}/src/hardening/dll_startup.cpp
    ${PROJECT_SOURCE_DIR}/src/interface/dll_main.cpp)
  target_link_libraries(${target} PRIVATE installstats_flags)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(entry DllStartup)
  else()
    set(entry _DllStartup@12)
  endif()
  target_link_options(${target} PRIVATE
    -nostartfiles -Wl,--entry=${entry} -Wl,--Xlink=-cetcompat
    $<$<EQUAL:${CMAKE_SIZEOF_VOID_P},4>:-Wl,--no-seh>)
endfunction()
