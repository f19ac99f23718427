# Prints the size of FILE, a stripped DLL in release builds, named by its
# build tree, or by LABEL when given.
file(SIZE "${FILE}" bytes)
math(EXPR kib "(${bytes} + 1023) / 1024")
cmake_path(GET FILE PARENT_PATH folder)
cmake_path(GET folder PARENT_PATH tree)
cmake_path(GET tree FILENAME tree_name)
if(DEFINED LABEL)
  set(tree_name "${LABEL}")
endif()
get_filename_component(name "${FILE}" NAME)
message(STATUS "${name} (${tree_name}): ${bytes} bytes (${kib} KiB)")
