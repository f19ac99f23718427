# installstats_version_resource(TARGET FILE_NAME DESCRIPTION): gives the
# Windows program or DLL TARGET, whose file is FILE_NAME, a version resource
# made from the project version, so that installers and Explorer read it.
function(installstats_version_resource target file_name description)
  get_filename_component(VERSION_INTERNAL_NAME ${file_name} NAME_WE)
  set(VERSION_FILE_NAME ${file_name})
  set(VERSION_DESCRIPTION ${description})
  get_target_property(type ${target} TYPE)
  if(type MATCHES "^(SHARED|MODULE)_LIBRARY$")
    set(VERSION_FILE_TYPE 2)
  else()
    set(VERSION_FILE_TYPE 1)
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version_resource.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
