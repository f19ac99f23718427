# Builds the WiX example package around the custom action DLL with wixl:
#   cmake -DWIXL=wixl -DDLL=InstallStatsCA.dll -DARCH=x86|x64 -DEXAMPLE=examples/wix
#         -DPACKAGE=out/example.msi -P build_wix_example.cmake
# wixl takes a Binary's SourceFile relative to the folder it runs in, so the
# DLL is copied beside the package first.
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${WIXL}")
  message(FATAL_ERROR "wixl not found (scripts/setup installs it)")
endif()
cmake_path(GET PACKAGE PARENT_PATH folder)
file(REMOVE_RECURSE "${folder}")
file(MAKE_DIRECTORY "${folder}")
file(COPY_FILE "${DLL}" "${folder}/InstallStatsCA.dll")
execute_process(
  COMMAND "${WIXL}" -a ${ARCH} -D InstallStatsCA=InstallStatsCA.dll -o "${PACKAGE}"
          "${EXAMPLE}/example.wxs"
  WORKING_DIRECTORY "${folder}" RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS "${PACKAGE}")
  message(FATAL_ERROR "wixl could not build ${PACKAGE}")
endif()
file(SIZE "${PACKAGE}" bytes)
message(STATUS "${PACKAGE}: ${bytes} bytes")
