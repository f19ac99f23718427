# installstats_harden_dll(TARGET): what every DLL of the project (the
# library, the NSIS plug-in, the custom action) adds to its own link. Its
# code is compiled with -fstack-protector-strong through installstats_flags
# and checks against the guard in src/hardening/stack_guard.cpp.
#
# - No mingw runtime (-nostartfiles): DllStartup (src/hardening/
#   dll_startup.cpp) is the image's entry point; it draws the stack guard and
#   calls DllMain. The runtime's startup would run constructors,
#   pseudo-relocations and thread-local storage that this code does not have,
#   and brings two TLS callbacks, unwind tables and a dozen imports with it.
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
    -nostartfiles -Wl,--entry=${entry}
    $<$<EQUAL:${CMAKE_SIZEOF_VOID_P},4>:-Wl,--no-seh>)
endfunction()
