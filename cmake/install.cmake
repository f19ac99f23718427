# Installs the header, the library, a CMake package (find_package(installstats)
# gives installstats::installstats) and, natively, a pkg-config file. Every
# installed file finds the others relative to itself, so a staged (DESTDIR)
# or moved installation works as well as one in its prefix.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

if(NOT WIN32)
  # libinstallstats.so.1, with the usual links: the SONAME changes with the
  # major version only.
  set_target_properties(installstats PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
endif()

set(INSTALLSTATS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/installstats)

install(TARGETS installstats EXPORT installstatsTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/installstats.h
  ${PROJECT_BINARY_DIR}/include/installstats_version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT installstatsTargets
  NAMESPACE installstats::
  DESTINATION ${INSTALLSTATS_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/installstatsConfig.cmake.in
  ${PROJECT_BINARY_DIR}/installstatsConfig.cmake
  INSTALL_DESTINATION ${INSTALLSTATS_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/installstatsConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/installstatsConfig.cmake
  ${PROJECT_BINARY_DIR}/installstatsConfigVersion.cmake
  DESTINATION ${INSTALLSTATS_CMAKE_DIR})

if(NOT WIN32)
  # pkg-config finds the prefix from the file's own folder, as many levels up
  # as the libdir is deep; an absolute libdir or includedir stays as given.
  set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  if(IS_ABSOLUTE ${pkgconfig_dir})
    set(PC_PREFIX ${CMAKE_INSTALL_PREFIX})
  else()
    # Any root serves to measure the depth.
    file(RELATIVE_PATH up /root/${pkgconfig_dir} /root)
    string(REGEX REPLACE "/$" "" up ${up})
    set(PC_PREFIX "\${pcfiledir}/${up}")
  endif()
  foreach(dir LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE ${CMAKE_INSTALL_${dir}})
      set(PC_${dir} ${CMAKE_INSTALL_${dir}})
    else()
      set(PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/installstats.pc.in
    ${PROJECT_BINARY_DIR}/installstats.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/installstats.pc DESTINATION ${pkgconfig_dir})
endif()
